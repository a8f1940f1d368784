#include "tableconnection.h"

#include "connectionstring.h"
#include "datasetmessages.h"
#include "datasourcesetting.h"

TableConnection::TableConnection(const QString& connectionString) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  // The driver that the data source names tells the engine before any connection, so that its
  // dialect's settings go with the first one; only where the engine turns out another is the
  // connection made again.
  const QString expected =
      SqlDialect::ForDbms(DataSourceSetting(settings.dataSource, QStringLiteral("Driver")))
          ->ConnectionSettings(settings.dataSource);
  connectionString_ = settings.text + expected;
  Connect();
  dialect_ = SqlDialect::ForDbms(connection_->DbmsName());
  driverHoldsWholeResults_ = dialect_->HoldsWholeResults(settings.dataSource);
  const QString added = dialect_->ConnectionSettings(settings.dataSource);
  if (added == expected) return;
  connection_.reset();
  connectionString_ = settings.text + added;
  Connect();
}

TableConnection::~TableConnection() = default;

OdbcConnection& TableConnection::Connection() { return *Shared(); }

const std::shared_ptr<OdbcConnection>& TableConnection::Shared() {
  if (!connection_) Connect();
  return connection_;
}

void TableConnection::Connect() {
  connection_ = std::make_shared<OdbcConnection>(connectionString_);
}

namespace {

// The table's own account first, the driver's text on the next line.
EOdbcError WithDriverText(const QString& account, const EOdbcError& error) {
  return EOdbcError(account + QLatin1Char('\n') + error.Message(), error.SqlState(),
                    error.NativeCode());
}

}  // namespace

EOdbcError TableConnection::WriteOutcomeUnknown(const EOdbcError& error) {
  return WithDriverText(DataSetMessages::kWriteOutcomeUnknown, error);
}

EOdbcError TableConnection::WriteNotStored(const EOdbcError& error) {
  return WithDriverText(DataSetMessages::kWriteNotStored, error);
}
