/*
 * Runs a query and copies its rows into a ResultCopy, either whole or with the long values left in
 * the driver's result. Every reader ends in ReadAll, which sets the time limit, executes, takes
 * the column list and then fetches to the end. ReadTableResult leaves long values behind only if
 * its caller says the driver holds the result and the statement accepts a static cursor; otherwise
 * it makes a full copy.
 */
#include "resultcopy.h"

#include <algorithm>
#include <memory>

#include "odbccanceltimer.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "sqldialect.h"
#include "staticcursorresult.h"

std::vector<QVariant> NullValues(const std::vector<OdbcColumn>& columns) {
  std::vector<QVariant> values;
  for (const OdbcColumn& column : columns) {
    switch (column.ValueType()) {
      case OdbcValueType::Binary:
        // A null QVariant that still carries its type, so an unset value can be told apart by
        // kind.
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
  // Given both ends, std::equal also compares the lengths: a result with one column more is
  // unequal, not read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const OdbcColumn& x, const OdbcColumn& y) {
                      return x.name == y.name && x.sqlType == y.sqlType;
                    });
}

namespace {

// Runs the query on statement under the time-out (seconds; 0: none) and reads every row; with
// leaveLong, long values stay in the driver's result and each row notes its place there.
ResultCopy ReadAll(OdbcConnection& connection, OdbcStatement& statement, const SqlDialect& dialect,
                   const QString& sql, const std::vector<QVariant>& parameters, int timeoutSeconds,
                   bool leaveLong) {
  // Held until the function returns, so a timer the dialect hands back spans the fetches as well
  // as the execution.
  std::unique_ptr<OdbcCancelTimer> timer;
  if (timeoutSeconds > 0) timer = dialect.LimitTime(connection, statement, timeoutSeconds);
  statement.Execute(sql, parameters);
  ResultCopy result;
  result.columns = statement.Columns();
  qint64 position = 0;
  while (statement.Fetch()) {
    StoredRow row = StoredRow::Known(dialect.ReadRow(statement, result.columns, leaveLong));
    // Counts from 1: the first row fetched gets 1, the third 3.
    if (leaveLong) row.keptRow = ++position;
    result.rows.push_back(std::move(row));
  }
  return result;
}

ResultCopy ReadWholeResultWithin(OdbcConnection& connection, const SqlDialect& dialect,
                                 const QString& sql, int timeoutSeconds) {
  OdbcStatement statement(connection);
  return ReadAll(connection, statement, dialect, sql, {}, timeoutSeconds, false);
}

}  // namespace

ResultCopy ReadWholeResult(OdbcConnection& connection, const SqlDialect& dialect,
                           const QString& sql, const std::vector<QVariant>& parameters) {
  OdbcStatement statement(connection);
  return ReadAll(connection, statement, dialect, sql, parameters, 0, false);
}

ResultCopy ReadTableResult(const std::shared_ptr<OdbcConnection>& connection,
                           const SqlDialect& dialect, const QString& sql, int timeoutSeconds,
                           bool driverHoldsResult) {
  if (!driverHoldsResult) return ReadWholeResultWithin(*connection, dialect, sql, timeoutSeconds);
  auto kept = std::make_shared<StaticCursorResult>(connection, dialect);
  // Nothing has run on this statement yet, so after a refusal the query still runs only once, on
  // another statement.
  if (!kept->Statement().SetStaticCursor()) {
    return ReadWholeResultWithin(*connection, dialect, sql, timeoutSeconds);
  }
  ResultCopy result =
      ReadAll(*connection, kept->Statement(), dialect, sql, {}, timeoutSeconds, true);
  // The keptRow numbers mean something only within this statement's result, so it travels with the
  // rows.
  result.kept = std::move(kept);
  return result;
}
