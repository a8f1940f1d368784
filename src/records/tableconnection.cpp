/*
 * Connects once to learn which server answers, then connects again if a MySQL-protocol server
 * lacks the found-rows bit.
 */
#include "tableconnection.h"

#include "connectionstring.h"
#include "datasourcesetting.h"
#include "odbcconnection.h"

namespace {

// Connector/ODBC's option bit for "return matched rows instead of affected rows".
constexpr qulonglong kFoundRowsOption = 2;

}  // namespace

std::unique_ptr<OdbcConnection> OpenTableConnection(const QString& connectionString) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  auto connection = std::make_unique<OdbcConnection>(settings.text);
  if (connection->Dialect() != SqlDialect::MySql) return connection;
  const qulonglong options =
      DataSourceSetting(settings.dataSource, QStringLiteral("Option")).toULongLong();
  if ((options & kFoundRowsOption) != 0 && !settings.dataSource.isEmpty()) return connection;
  // Closes the first connection before the second one opens.
  connection.reset();
  // The OR keeps the options already set: 8 becomes OPTION=10, and text that is no number counts
  // as 0, giving OPTION=2.
  return std::make_unique<OdbcConnection>(
      settings.text + QStringLiteral(";OPTION=%1").arg(options | kFoundRowsOption));
}
