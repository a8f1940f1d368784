#include "resultcopy.h"

#include <algorithm>
#include <memory>

#include "odbccanceltimer.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "sqldialect.h"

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

ResultCopy ReadAll(OdbcStatement& statement, const SqlDialect& dialect, const QString& sql,
                   const std::vector<QVariant>& parameters) {
  statement.Execute(sql, parameters);
  ResultCopy result;
  result.columns = statement.Columns();
  while (statement.Fetch()) {
    result.rows.push_back(StoredRow::Known(dialect.ReadRow(statement, result.columns)));
  }
  return result;
}

}  // namespace

ResultCopy ReadWholeResult(OdbcConnection& connection, const SqlDialect& dialect,
                           const QString& sql, const std::vector<QVariant>& parameters) {
  OdbcStatement statement(connection);
  return ReadAll(statement, dialect, sql, parameters);
}

ResultCopy ReadWholeResultWithin(OdbcConnection& connection, const SqlDialect& dialect,
                                 const QString& sql, int timeoutSeconds) {
  OdbcStatement statement(connection);
  std::unique_ptr<OdbcCancelTimer> timer;
  if (timeoutSeconds > 0) timer = dialect.LimitTime(connection, statement, timeoutSeconds);
  return ReadAll(statement, dialect, sql, {});
}

ResultCopy ReadTableResult(const std::shared_ptr<OdbcConnection>& connection,
                           const SqlDialect& dialect, const QString& sql, int timeoutSeconds,
                           bool driverHoldsResult) {
  if (!driverHoldsResult) return ReadWholeResultWithin(*connection, dialect, sql, timeoutSeconds);
  auto kept = std::make_shared<KeptResult>(connection, dialect);
  OdbcStatement& statement = kept->Statement();
  if (!statement.SetStaticCursor()) {
    return ReadWholeResultWithin(*connection, dialect, sql, timeoutSeconds);
  }
  std::unique_ptr<OdbcCancelTimer> timer;
  if (timeoutSeconds > 0) timer = dialect.LimitTime(*connection, statement, timeoutSeconds);
  statement.Execute(sql);
  ResultCopy result;
  result.columns = statement.Columns();
  qint64 position = 0;
  while (statement.Fetch()) {
    StoredRow row = StoredRow::Known(dialect.ReadRow(statement, result.columns, true));
    row.keptRow = ++position;
    result.rows.push_back(std::move(row));
  }
  result.kept = std::move(kept);
  return result;
}
