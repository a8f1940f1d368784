#include "tableconnection.h"

#include <vector>

#include "connectionstring.h"
#include "databaseerror.h"
#include "datasetmessages.h"

TableConnection::TableConnection(const QString& connectionString, int timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  // The engine, and so how to limit the time, is known once connected; the first connection
  // already waits for an unanswering server no longer than the connect time-out.
  connectionString_ = settings.text + SqlDialect::ConnectSettings(settings.dataSource);
  auto first = std::make_shared<OdbcConnection>(connectionString_);
  dialect_ = SqlDialect::ForDbms(first->DbmsName());
  driverHoldsWholeResults_ = dialect_->HoldsWholeResults(settings.dataSource);
  const QString added = dialect_->ConnectionSettings(settings.dataSource, timeoutSeconds_);
  if (added.isEmpty()) {
    connection_ = Prepared(std::move(first));
    // Only the connection kept reads the file: the first one may not be able to (a database
    // that this user can only read).
    files_ = dialect_->OpenFiles(*connection_);
    return;
  }
  first.reset();
  connectionString_ += added;
  Connect();
}

namespace {

// Connections that must not be closed while the process runs (see SqlDialect::ClosingHarms);
// the system drops them when it ends, without their closing steps.
void KeepOpenUntilTheEnd(std::shared_ptr<OdbcConnection> connection) {
  static auto* const kept = new std::vector<std::shared_ptr<OdbcConnection>>;
  kept->push_back(std::move(connection));
}

}  // namespace

TableConnection::~TableConnection() {
  if (connection_ && dialect_ && dialect_->ClosingHarms(files_)) {
    KeepOpenUntilTheEnd(std::move(connection_));
  }
}

OdbcConnection& TableConnection::Connection() { return *Shared(); }

const std::shared_ptr<OdbcConnection>& TableConnection::Shared() {
  if (!connection_) Connect();
  return connection_;
}

void TableConnection::Connect() {
  connection_ = Prepared(std::make_shared<OdbcConnection>(connectionString_));
  files_ = dialect_->OpenFiles(*connection_);
}

std::shared_ptr<OdbcConnection> TableConnection::Prepared(
    std::shared_ptr<OdbcConnection> made) const {
  made->SetLongDataInPieces(dialect_->StreamsLongData());
  // A connection whose limit failed is not kept: the next step makes a new one.
  if (timeoutSeconds_ > 0) dialect_->LimitTime(*made, timeoutSeconds_);
  return made;
}

void TableConnection::CheckFilesStillAtTheirPaths() const {
  if (!files_.StillAtTheirPaths()) {
    throw EDatabaseError(DataSetMessages::DatabaseFileReplaced(files_.MainPath()));
  }
}

bool TableConnection::LeaveMovedFiles() {
  if (!connection_ || files_.StillAtTheirPaths()) return false;
  if (dialect_->ClosingHarms(files_)) {
    throw EDatabaseError(DataSetMessages::DatabaseFileWrittenOver(files_.MainPath()));
  }
  connection_.reset();
  return true;
}

EOdbcError TableConnection::WriteOutcomeUnknown(const EOdbcError& error) {
  return EOdbcError(DataSetMessages::kWriteOutcomeUnknown + QLatin1Char('\n') + error.Message(),
                    error.SqlState(), error.NativeCode());
}
