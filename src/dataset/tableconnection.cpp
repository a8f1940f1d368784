#include "tableconnection.h"

#include "connectionstring.h"
#include "datasetmessages.h"
#include "datasourcesetting.h"

namespace {

// Connector/ODBC's option bits for "return matched rows instead of affected rows" and for
// its own reconnect.
constexpr qulonglong kFoundRowsOption = 2;
constexpr qulonglong kAutoReconnectOption = qulonglong(1) << 22;

// The option bits the data source sets: Connector/ODBC writes them as OPTIONS and also reads
// the older OPTION.
qulonglong DataSourceOptions(const QString& dataSource) {
  QString options = DataSourceSetting(dataSource, QStringLiteral("OPTIONS"));
  if (options.isEmpty()) options = DataSourceSetting(dataSource, QStringLiteral("OPTION"));
  return options.trimmed().toULongLong();
}

}  // namespace

TableConnection::TableConnection(const QString& connectionString) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  connectionString_ = settings.text;
  Connect();
  if (connection_->Dialect() != SqlDialect::MySql) return;
  const qulonglong options = DataSourceOptions(settings.dataSource);
  const qulonglong wanted = (options | kFoundRowsOption) & ~kAutoReconnectOption;
  if (wanted == options && !settings.dataSource.isEmpty()) return;
  connection_.reset();
  // Options in the connection string replace the data source's as a whole, so every bit it
  // set goes along.
  connectionString_ += QStringLiteral(";OPTIONS=%1").arg(wanted);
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
