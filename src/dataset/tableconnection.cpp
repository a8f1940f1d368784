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

// Per engine, whether its driver holds whole results on the client. MariaDB's Connector/ODBC
// (3.1.15 here; no streaming mode before 3.1.17) stores every result whole. SQLite's driver
// builds every result in memory unless the data source says StepAPI, with which a forward
// cursor steps through the file and the table's own copy is the only one (a static cursor
// would still be held whole, and costs more than the table's copy: see the issue note).
// Other engines keep the table's own copy until their drivers are known.
bool HoldsWholeResults(SqlDialect dialect, const QString& dataSource) {
  switch (dialect) {
    case SqlDialect::MySql:
      return true;
    case SqlDialect::SQLite: {
      // The driver's own reading of a switch: yes, true or a non-zero number.
      const QString step = DataSourceSetting(dataSource, QStringLiteral("StepAPI")).trimmed();
      return step.isEmpty() || !QStringLiteral("YyTt123456789").contains(step.front());
    }
    case SqlDialect::Standard:
      return false;
  }
  return false;
}

}  // namespace

TableConnection::TableConnection(const QString& connectionString) {
  const OdbcConnectionSettings settings = ParseConnectionString(connectionString);
  connectionString_ = settings.text;
  Connect();
  driverHoldsWholeResults_ = HoldsWholeResults(connection_->Dialect(), settings.dataSource);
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

OdbcConnection& TableConnection::Connection() { return *Shared(); }

const std::shared_ptr<OdbcConnection>& TableConnection::Shared() {
  if (!connection_) Connect();
  return connection_;
}

void TableConnection::Connect() {
  connection_ = std::make_shared<OdbcConnection>(connectionString_);
}

EOdbcError TableConnection::WriteOutcomeUnknown(const EOdbcError& error) {
  return EOdbcError(DataSetMessages::kWriteOutcomeUnknown + QLatin1Char('\n') + error.Message(),
                    error.SqlState(), error.NativeCode());
}
