#include "resultcopy.h"

#include <algorithm>
#include <optional>

#include "odbccanceltimer.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "sqlitestorage.h"

namespace {

// The current row's values. SQLite's come in the storage class each one has (see
// sqlitestorage.h). Long values are left out (NULL in their place) when leaveLong is set.
std::vector<QVariant> ReadRow(OdbcStatement& statement, const std::vector<OdbcColumn>& columns,
                              bool sqlite, bool leaveLong) {
  std::vector<QVariant> values;
  values.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const OdbcValueType declared = columns[i].ValueType();
    const auto column = SQLUSMALLINT(i + 1);
    if (leaveLong && columns[i].IsLong()) {
      values.push_back(NullValues({columns[i]}).front());
    } else if (sqlite && declared != OdbcValueType::Binary) {
      values.push_back(SqliteValueFromText(statement.Value(column, OdbcValueType::Text), declared));
    } else {
      values.push_back(statement.Value(column, declared));
    }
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

namespace {

// Runs the statement under the command time-out (seconds; 0: none), which also covers reading
// its rows for as long as the caller keeps the timer.
void ExecuteTimed(OdbcStatement& statement, OdbcConnection& connection, const QString& sql,
                  int timeoutSeconds, const std::vector<QVariant>& parameters,
                  std::optional<OdbcCancelTimer>& timer) {
  // MariaDB's driver refuses the statement time-out; the server's own limit for the session
  // does the same job there.
  if (timeoutSeconds > 0 && !statement.SetQueryTimeout(timeoutSeconds) &&
      connection.Dialect() == SqlDialect::MySql) {
    OdbcStatement(connection)
        .Execute(QStringLiteral("SET SESSION max_statement_time = %1").arg(timeoutSeconds));
  }
  // SQLite's driver takes the time-out but lets a running statement go on.
  if (timeoutSeconds > 0 && connection.Dialect() == SqlDialect::SQLite) {
    timer.emplace(statement, timeoutSeconds);
  }
  statement.Execute(sql, parameters);
}

}  // namespace

ResultCopy ReadWholeResult(OdbcConnection& connection, const QString& sql, int timeoutSeconds,
                           const std::vector<QVariant>& parameters) {
  OdbcStatement statement(connection);
  std::optional<OdbcCancelTimer> timer;
  ExecuteTimed(statement, connection, sql, timeoutSeconds, parameters, timer);
  ResultCopy result;
  result.columns = statement.Columns();
  const bool sqlite = connection.Dialect() == SqlDialect::SQLite;
  while (statement.Fetch()) {
    result.rows.push_back(StoredRow::Known(ReadRow(statement, result.columns, sqlite, false)));
  }
  return result;
}

ResultCopy ReadTableResult(const std::shared_ptr<OdbcConnection>& connection, const QString& sql,
                           int timeoutSeconds, bool driverHoldsResult) {
  if (!driverHoldsResult) return ReadWholeResult(*connection, sql, timeoutSeconds);
  auto kept = std::make_shared<KeptResult>(connection);
  OdbcStatement& statement = kept->Statement();
  if (!statement.SetStaticCursor()) return ReadWholeResult(*connection, sql, timeoutSeconds);
  std::optional<OdbcCancelTimer> timer;
  ExecuteTimed(statement, *connection, sql, timeoutSeconds, {}, timer);
  ResultCopy result;
  result.columns = statement.Columns();
  const bool sqlite = connection->Dialect() == SqlDialect::SQLite;
  qint64 position = 0;
  while (statement.Fetch()) {
    StoredRow row = StoredRow::Known(ReadRow(statement, result.columns, sqlite, true));
    row.keptRow = ++position;
    result.rows.push_back(std::move(row));
  }
  result.kept = std::move(kept);
  return result;
}
