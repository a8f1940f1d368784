/*
 * Chooses the dialect for the connected engine and supplies the default behaviour that
 * engine-specific dialects override. The defaults use standard SQL and the driver's own
 * facilities, so an engine that is not recognised still gets a working dialect. Callers join the
 * returned SQL fragments into their statements, and an empty fragment means that the dialect has
 * nothing to offer there.
 */
#include "sqldialect.h"

#include "mysqldialect.h"
#include "odbccanceltimer.h"
#include "odbcconnection.h"
#include "odbcerror.h"
#include "odbcstatement.h"
#include "postgresqldialect.h"
#include "sqlitedialect.h"
#include "tableshape.h"

std::unique_ptr<const SqlDialect> SqlDialect::ForDbms(const QString& dbmsName) {
  const auto names = [&](const char* name) {
    // Matching part of the name, in any case, tolerates a driver that adds words to it.
    return dbmsName.contains(QLatin1String(name), Qt::CaseInsensitive);
  };
  if (names("SQLite")) return std::make_unique<SqliteDialect>();
  if (names("MariaDB") || names("MySQL")) return std::make_unique<MySqlDialect>();
  if (names("PostgreSQL")) return std::make_unique<PostgreSqlDialect>();
  return std::make_unique<SqlDialect>();
}

QString SqlDialect::ConnectionSettings(const QString&) const { return {}; }

bool SqlDialect::ConnectionLost(const EOdbcError& error) const {
  // SQLSTATE class 08 covers connection exceptions: 08S01 counts as a lost connection, 42000 does
  // not.
  return error.SqlState().startsWith(QLatin1String("08"));
}

bool SqlDialect::Alive(OdbcConnection& connection) const { return connection.Alive(); }

QString SqlDialect::Quote(const QString& identifier) const {
  QString escaped = identifier;
  // Doubling an embedded quote keeps it from ending the identifier early: a"b becomes "a""b".
  escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

std::vector<QVariant> SqlDialect::ReadRow(OdbcStatement& statement,
                                          const std::vector<OdbcColumn>& columns) const {
  return statement.Row(columns);
}

std::pair<QString, QVariant> SqlDialect::Equality(const TableShape&,
                                                  const std::vector<OdbcColumn>& columns,
                                                  std::size_t column, const QVariant& value) const {
  // With a plain = a NULL value would match no row, not even one that holds NULL; this form treats
  // two NULLs as equal. The value is bound to the one parameter marker.
  return {Quote(columns[column].name) + QStringLiteral(" IS NOT DISTINCT FROM ?"), value};
}

QString SqlDialect::OneRowOnly(const TableShape&, const QString&, const QString& where) const {
  return where;
}

QString SqlDialect::InsertDefaults(const QString& quotedTable) const {
  return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable);
}

QString SqlDialect::InsertedRow(const TableShape&, const std::vector<OdbcColumn>&,
                                const std::vector<bool>&) const {
  // No condition is known here that finds the row just inserted.
  return {};
}

std::unique_ptr<OdbcCancelTimer> SqlDialect::LimitTime(OdbcConnection&, OdbcStatement& statement,
                                                       int seconds) const {
  (void)statement.SetQueryTimeout(seconds);
  // No timer is made, so the limit rests on the driver's own query time-out.
  return nullptr;
}

void SqlDialect::ProbeTable(OdbcConnection&, const std::vector<OdbcColumn>&,
                            TableShape& shape) const {
  // Nothing to ask: the write itself tells when the table takes none.
  shape.modifiable = true;
}
