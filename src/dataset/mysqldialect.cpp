#include "mysqldialect.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

#include "catalogrows.h"
#include "datasourcesetting.h"
#include "odbcconnection.h"
#include "odbcerror.h"
#include "odbcstatement.h"
#include "tableshape.h"

namespace {

// Connector/ODBC's option bits for "return matched rows instead of affected rows" and for
// its own reconnect.
constexpr qulonglong kFoundRowsOption = 2;
constexpr qulonglong kAutoReconnectOption = qulonglong(1) << 22;

// The driver's own limits (seconds) on each wait for the server's answer and on each send to
// it. The command time-out is the server's max_statement_time, which a server that is frozen
// or cut off cannot enforce; these end the wait whatever the server does, a little after the
// server's own time-out would, which leaves the connection usable and so comes first.
constexpr int kClientTimeOutMargin = 5;
constexpr const char* kReadWriteTimeOuts[] = {"READ_TIMEOUT", "WRITE_TIMEOUT"};
// Connecting, the server's greeting included, which the read time-out does not cover: the
// data-access layer's usual default, for a server that takes the connection but never answers.
// The driver takes it only as this key (it passes over the ODBC login time-out).
constexpr int kConnectTimeOut = 15;

// Native codes that come under a connection-failure state (08S01) while the connection stays
// up and nothing was done: a cluster node outside the primary component refuses every
// statement with 1047 ("WSREP has not yet prepared node for application use"). A
// certification failure (1213 under 40001) or a failed commit (1180 under HY000) is a refusal
// by its state already.
constexpr int kRefusalsUnderLinkState[] = {1047};

// The option bits the data source sets: Connector/ODBC writes them as OPTIONS and also reads
// the older OPTION.
qulonglong DataSourceOptions(const QString& dataSource) {
  QString options = DataSourceSetting(dataSource, QStringLiteral("OPTIONS"));
  if (options.isEmpty()) options = DataSourceSetting(dataSource, QStringLiteral("OPTION"));
  return options.trimmed().toULongLong();
}

// The key set to seconds, unless the data source's own time-out there is shorter.
QString TimeOutSetting(const QString& dataSource, const char* key, int seconds) {
  const int own = DataSourceSetting(dataSource, QLatin1String(key)).trimmed().toInt();
  if (own > 0 && own <= seconds) return {};
  return QStringLiteral(";%1=%2").arg(QLatin1String(key)).arg(seconds);
}

}  // namespace

QString MySqlDialect::ConnectSettings(const QString& dataSource) {
  return TimeOutSetting(dataSource, "CONN_TIMEOUT", kConnectTimeOut);
}

QString MySqlDialect::ConnectionSettings(const QString& dataSource, int timeoutSeconds) const {
  QString settings;
  const qulonglong options = DataSourceOptions(dataSource);
  const qulonglong wanted = (options | kFoundRowsOption) & ~kAutoReconnectOption;
  // Options in the connection string replace the data source's as a whole, so every bit it
  // set goes along.
  if (wanted != options || dataSource.isEmpty()) {
    settings += QStringLiteral(";OPTIONS=%1").arg(wanted);
  }
  if (timeoutSeconds > 0) {
    for (const char* key : kReadWriteTimeOuts) {
      settings += TimeOutSetting(dataSource, key, timeoutSeconds + kClientTimeOutMargin);
    }
  }
  return settings;
}

bool MySqlDialect::ConnectionLost(const EOdbcError& error) const {
  // The client reports that the server has gone away (2006), that the connection was lost
  // during a statement (2013, 2055), or that sending to the server failed (5014).
  constexpr int kServerGoneAway = 2006;
  constexpr int kLostDuringQuery = 2013;
  constexpr int kLostWithSystemError = 2055;
  constexpr int kWriteError = 5014;
  const int native = error.NativeCode();
  if (std::find(std::begin(kRefusalsUnderLinkState), std::end(kRefusalsUnderLinkState), native) !=
      std::end(kRefusalsUnderLinkState)) {
    return false;
  }
  return SqlDialect::ConnectionLost(error) ||
         (error.SqlState() == QLatin1String("HY000") &&
          (native == kServerGoneAway || native == kLostDuringQuery ||
           native == kLostWithSystemError || native == kWriteError));
}

QString MySqlDialect::Quote(const QString& identifier) const {
  QString escaped = identifier;
  escaped.replace(QLatin1Char('`'), QLatin1String("``"));
  return QLatin1Char('`') + escaped + QLatin1Char('`');
}

std::optional<ColumnEquality> MySqlDialect::Equality(const TableShape& shape,
                                                     const std::vector<OdbcColumn>& columns,
                                                     std::size_t column,
                                                     const QVariant& value) const {
  const QString name = Quote(columns[column].name);
  const QString& charset = shape.binaryText[column];
  if (charset.isEmpty()) return ColumnEquality{name + QStringLiteral(" <=> ?"), value};
  return ColumnEquality{
      QStringLiteral("BINARY %1 <=> BINARY CONVERT(? USING %2)").arg(name, charset), value};
}

QString MySqlDialect::OneRowOnly(const TableShape&, const QString&, const QString& where) const {
  return where + QStringLiteral(" LIMIT 1");
}

QString MySqlDialect::InsertDefaults(const QString& quotedTable) const {
  return QStringLiteral("INSERT INTO %1 () VALUES ()").arg(quotedTable);
}

QString MySqlDialect::InsertedRow(const TableShape& shape, const std::vector<OdbcColumn>& columns,
                                  const std::vector<bool>& known) const {
  if (shape.autoIncrement < 0 || known[std::size_t(shape.autoIncrement)]) return {};
  return Quote(columns[std::size_t(shape.autoIncrement)].name) +
         QStringLiteral(" = LAST_INSERT_ID()");
}

bool MySqlDialect::StreamsLongData() const { return true; }

void MySqlDialect::LimitTime(OdbcConnection& connection, int seconds) const {
  if (OdbcStatement(connection).SetQueryTimeout(seconds)) {
    connection.LimitStatementTime(seconds, false);
    return;
  }
  OdbcStatement(connection)
      .Execute(QStringLiteral("SET SESSION max_statement_time = %1").arg(seconds));
}

void MySqlDialect::ProbeTable(OdbcConnection& connection, const std::vector<OdbcColumn>& columns,
                              TableShape& shape) const {
  const QString type =
      FirstText(CatalogRows(connection, *this,
                            QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES "
                                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                            shape.table));
  if (type == QLatin1String("VIEW")) {
    shape.modifiable =
        FirstText(CatalogRows(connection, *this,
                              QStringLiteral("SELECT IS_UPDATABLE FROM information_schema.VIEWS "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                              shape.table)) == QLatin1String("YES");
  } else {
    shape.modifiable = !type.isEmpty();
  }
  for (const StoredRow& row : CatalogRows(
           connection, *this,
           QStringLiteral("SELECT COLUMN_NAME, IS_GENERATED, EXTRA, CHARACTER_SET_NAME FROM "
                          "information_schema.COLUMNS "
                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
           shape.table)) {
    const int index = ColumnIndex(columns, row.values[0].toString());
    if (index < 0) continue;
    if (row.values[1].toString() == QLatin1String("ALWAYS")) {
      shape.computed[std::size_t(index)] = true;
    }
    if (row.values[2].toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)) {
      shape.autoIncrement = index;
    }
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QString charset = row.values[3].toString();
    if (name.match(charset).hasMatch()) shape.binaryText[std::size_t(index)] = charset;
  }
}

bool MySqlDialect::HoldsWholeResults(const QString&) const { return true; }
