#include "tableconnection.h"

#include "connectionstring.h"
#include "datasetmessages.h"

TableConnection::TableConnection(const QString& connectionString, int timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  connectionString_ = settings.text;
  // The engine, and so how to limit the time, is known once connected.
  auto first = std::make_shared<OdbcConnection>(connectionString_);
  dialect_ = SqlDialect::ForDbms(first->DbmsName());
  driverHoldsWholeResults_ = dialect_->HoldsWholeResults(settings.dataSource);
  const QString added = dialect_->ConnectionSettings(settings.dataSource, timeoutSeconds_);
  if (added.isEmpty()) {
    connection_ = Prepared(std::move(first));
    return;
  }
  first.reset();
  connectionString_ += added;
  Connect();
}

TableConnection::~TableConnection() = default;

OdbcConnection& TableConnection::Connection() { return *Shared(); }

const std::shared_ptr<OdbcConnection>& TableConnection::Shared() {
  if (!connection_) Connect();
  return connection_;
}

void TableConnection::Connect() {
  connection_ = Prepared(std::make_shared<OdbcConnection>(connectionString_));
}

std::shared_ptr<OdbcConnection> TableConnection::Prepared(
    std::shared_ptr<OdbcConnection> made) const {
  made->SetLongDataInPieces(dialect_->StreamsLongData());
  // A connection whose limit failed is not kept: the next step makes a new one.
  if (timeoutSeconds_ > 0) dialect_->LimitTime(*made, timeoutSeconds_);
  return made;
}

EOdbcError TableConnection::WriteOutcomeUnknown(const EOdbcError& error) {
  return EOdbcError(DataSetMessages::kWriteOutcomeUnknown + QLatin1Char('\n') + error.Message(),
                    error.SqlState(), error.NativeCode());
}
