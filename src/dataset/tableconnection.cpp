#include "tableconnection.h"

#include "connectionstring.h"
#include "datasetmessages.h"
#include "datasourcesetting.h"

namespace {

// Connector/ODBC's option bits for "return matched rows instead of affected rows" and for
// its own reconnect.
constexpr qulonglong kFoundRowsOption = 2;
constexpr qulonglong kAutoReconnectOption = qulonglong(1) << 22;

}  // namespace

TableConnection::TableConnection(const QString& connectionString) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  connectionString_ = settings.text;
  Connect();
  if (connection_->Dialect() != SqlDialect::MySql) return;
  const qulonglong options =
      DataSourceSetting(settings.dataSource, QStringLiteral("Option")).toULongLong();
  const qulonglong wanted = (options | kFoundRowsOption) & ~kAutoReconnectOption;
  if (wanted == options && !settings.dataSource.isEmpty()) return;
  connection_.reset();
  connectionString_ += QStringLiteral(";OPTION=%1").arg(wanted);
  Connect();
}

TableConnection::~TableConnection() = default;

OdbcConnection& TableConnection::Connection() {
  if (!connection_) Connect();
  return *connection_;
}

void TableConnection::Connect() {
  connection_ = std::make_unique<OdbcConnection>(connectionString_);
}

EOdbcError TableConnection::WriteOutcomeUnknown(const EOdbcError& error) {
  return EOdbcError(DataSetMessages::kWriteOutcomeUnknown + QLatin1Char('\n') + error.Message(),
                    error.SqlState(), error.NativeCode());
}
