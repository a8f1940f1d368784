#include "tableconnection.h"

#include <vector>

#include "connectionstring.h"
#include "databaseerror.h"
#include "datasetmessages.h"

TableConnection::TableConnection(const QString& connectionString) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  connectionString_ = settings.text;
  Connect();
  dialect_ = SqlDialect::ForDbms(connection_->DbmsName());
  files_ = dialect_->OpenFiles(*connection_);
  driverHoldsWholeResults_ = dialect_->HoldsWholeResults(settings.dataSource);
  const QString added = dialect_->ConnectionSettings(settings.dataSource);
  if (added.isEmpty()) return;
  connection_.reset();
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
  connection_ = std::make_shared<OdbcConnection>(connectionString_);
  // The first connection learns its dialect only once it is made.
  if (dialect_) files_ = dialect_->OpenFiles(*connection_);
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
