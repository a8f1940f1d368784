#include "dataset/sql/tableconnection.h"

#include <vector>

#include "dataset/sql/connectionstring.h"
#include "dataset/sql/databaseerror.h"
#include "dataset/sql/storagemessages.h"
#include "odbc/datasourcesetting.h"

TableConnection::TableConnection(const QString& connectionString, int timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  dataSource_ = settings.dataSource;
  // The driver that the data source names tells the engine before any connection, so that its
  // dialect's settings go with the first one; only where the engine turns out another is the
  // connection made again. Whatever the engine, the first connection already waits for an
  // unanswering server no longer than the connect time-out.
  const QString base = settings.text + SqlDialect::ConnectSettings(settings.dataSource);
  const QString expected =
      SqlDialect::ForDbms(DataSourceSetting(settings.dataSource, QStringLiteral("Driver")))
          ->ConnectionSettings(settings.dataSource, timeoutSeconds_);
  connectionString_ = base + expected;
  auto first = std::make_shared<OdbcConnection>(connectionString_);
  dialect_ = SqlDialect::ForDbms(first->DbmsName());
  const QString added = dialect_->ConnectionSettings(settings.dataSource, timeoutSeconds_);
  if (added == expected) {
    Keep(std::move(first));
    return;
  }
  first.reset();
  connectionString_ = base + added;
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

TableSource TableConnection::SourceOver(std::shared_ptr<OdbcConnection> over) const {
  return {std::move(over), connectionString_, timeoutSeconds_, dataSource_};
}

void TableConnection::Connect() { Keep(std::make_shared<OdbcConnection>(connectionString_)); }

void TableConnection::Keep(std::shared_ptr<OdbcConnection> made) {
  made->SetLongDataInPieces(dialect_->StreamsLongData());
  made->SetTextInUtf8(dialect_->TextInUtf8());
  // A connection whose limit failed is not kept: the next step makes a new one.
  if (timeoutSeconds_ > 0 && !dialect_->LimitsTimeAtConnect(dataSource_)) {
    dialect_->LimitTime(*made, timeoutSeconds_);
  }
  connection_ = std::move(made);
  // Only the connection kept reads the file: the first one may not be able to (a database
  // that this user can only read).
  files_ = dialect_->OpenFiles(*connection_);
}

void TableConnection::CheckFilesStillAtTheirPaths() const {
  if (!files_.StillAtTheirPaths()) {
    throw EDatabaseError(StorageMessages::DatabaseFileReplaced(files_.MainPath()));
  }
  if (files_.MainWrittenOver()) throw FileWrittenOver();
}

EDatabaseError TableConnection::FileWrittenOver() const {
  return EDatabaseError(
      files_.KeepsLog() ? StorageMessages::DatabaseFileWrittenOverBesideItsLog(files_.MainPath())
                        : StorageMessages::DatabaseFileWrittenOverInPlace(files_.MainPath()));
}

bool TableConnection::LeaveMovedFiles() {
  if (!connection_) return false;
  const bool atTheirPaths = files_.StillAtTheirPaths();
  if (atTheirPaths && !files_.MainWrittenOver()) return false;
  if (dialect_->ClosingHarms(files_)) {
    if (atTheirPaths) throw FileWrittenOver();
    throw EDatabaseError(StorageMessages::DatabaseFileWrittenOver(files_.MainPath()));
  }
  connection_.reset();
  return true;
}

namespace {

// The table's own account first, the driver's text on the next line.
EOdbcError WithDriverText(const QString& account, const EOdbcError& error) {
  return EOdbcError(account + QLatin1Char('\n') + error.Message(), error.SqlState(),
                    error.NativeCode());
}

}  // namespace

EOdbcError TableConnection::WriteOutcomeUnknown(const EOdbcError& error) {
  return WithDriverText(StorageMessages::kWriteOutcomeUnknown, error);
}

EOdbcError TableConnection::WriteNotStored(const EOdbcError& error) {
  return WithDriverText(StorageMessages::kWriteNotStored, error);
}
