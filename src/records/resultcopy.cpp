#include "resultcopy.h"

#include <optional>

#include "odbccanceltimer.h"
#include "odbcconnection.h"
#include "odbcstatement.h"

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
  while (statement.Fetch()) result.rows.push_back(StoredRow::Known(statement.Row(result.columns)));
  return result;
}
