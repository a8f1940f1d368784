#pragma once

#include <QString>

// The table's connection string ("Provider=...;Data Source=NAME;...") as ODBC takes it: the
// data source becomes DSN=NAME, a user and password given there become UID and PWD; the
// provider and its own settings are ours and dropped. Values are quoted so that none can add
// further settings.
struct OdbcConnectionSettings {
  QString text;        // the ODBC connection string
  QString dataSource;  // the data source's name
};

[[nodiscard]] OdbcConnectionSettings ParseConnectionString(const QString& connectionString);
