// The dialect interface's two choices by engine, made here beside the engines, so that the
// interface and the engine-neutral layer include no engine.
#include "dataset/engines/mysqldialect.h"
#include "dataset/engines/postgresqldialect.h"
#include "dataset/engines/sqlitedialect.h"
#include "dataset/sql/sqldialect.h"

std::unique_ptr<const SqlDialect> SqlDialect::ForDbms(const QString& dbmsName) {
  const auto names = [&](const char* name) {
    return dbmsName.contains(QLatin1String(name), Qt::CaseInsensitive);
  };
  if (names("SQLite")) return std::make_unique<SqliteDialect>();
  if (names("MariaDB") || names("MySQL")) return std::make_unique<MySqlDialect>(names("MariaDB"));
  if (names("PostgreSQL")) return std::make_unique<PostgreSqlDialect>();
  return std::make_unique<SqlDialect>();
}

QString SqlDialect::ConnectSettings(const QString& dataSource, int connectSeconds) {
  return MySqlDialect::ConnectSettings(dataSource, connectSeconds);
}
