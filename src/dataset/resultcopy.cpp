#include "resultcopy.h"

#include <algorithm>
#include <optional>

#include "odbccanceltimer.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "sqlitestorage.h"

namespace {

// SQLite's values in the storage class each one has (see sqlitestorage.h).
std::vector<QVariant> SqliteRow(OdbcStatement& statement, const std::vector<OdbcColumn>& columns) {
  std::vector<QVariant> values;
  values.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const OdbcValueType declared = columns[i].ValueType();
    const auto column = SQLUSMALLINT(i + 1);
    values.push_back(
        declared == OdbcValueType::Binary
            ? statement.Value(column, declared)
            : SqliteValueFromText(statement.Value(column, OdbcValueType::Text), declared));
  }
  return values;
}

}  // namespace

std::vector<QVariant> NullValues(const std::vector<OdbcColumn>& columns) {
  std::vector<QVariant> values;
  for (const OdbcColumn& column : columns) {
    switch (column.ValueType()) {
      case OdbcValueType::Binary:
        values.emplace_back(QMetaType::fromType<QByteArray>());
        break;
      case OdbcValueType::Integer:
        values.emplace_back(QMetaType::fromType<qint64>());
        break;
      case OdbcValueType::Real:
        values.emplace_back(QMetaType::fromType<double>());
        break;
      case OdbcValueType::Text:
        values.emplace_back(QMetaType::fromType<QString>());
        break;
    }
  }
  return values;
}

bool SameLayout(const std::vector<OdbcColumn>& a, const std::vector<OdbcColumn>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const OdbcColumn& x, const OdbcColumn& y) {
                      return x.name == y.name && x.sqlType == y.sqlType;
                    });
}

ResultCopy ReadWholeResult(OdbcConnection& connection, const QString& sql, int timeoutSeconds,
                           const std::vector<QVariant>& parameters) {
  OdbcStatement statement(connection);
  // MariaDB's driver refuses the statement time-out; the server's own limit for the session
  // does the same job there.
  if (timeoutSeconds > 0 && !statement.SetQueryTimeout(timeoutSeconds) &&
      connection.Dialect() == SqlDialect::MySql) {
    OdbcStatement(connection)
        .Execute(QStringLiteral("SET SESSION max_statement_time = %1").arg(timeoutSeconds));
  }
  // SQLite's driver takes the time-out but lets a running statement go on.
  std::optional<OdbcCancelTimer> timer;
  if (timeoutSeconds > 0 && connection.Dialect() == SqlDialect::SQLite) {
    timer.emplace(statement, timeoutSeconds);
  }
  statement.Execute(sql, parameters);
  ResultCopy result;
  result.columns = statement.Columns();
  const bool sqlite = connection.Dialect() == SqlDialect::SQLite;
  while (statement.Fetch()) {
    result.rows.push_back(StoredRow::Known(sqlite ? SqliteRow(statement, result.columns)
                                                  : statement.Row(result.columns)));
  }
  return result;
}
