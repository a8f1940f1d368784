#pragma once

#include <QString>

// Turns the table's connection string ("Provider=...;Data Source=NAME;...") into an ODBC
// connection string: the data source becomes DSN=NAME, a user and password given there become
// UID and PWD; the provider and its own settings are ours and dropped. Values are quoted so
// that none can add further settings.
[[nodiscard]] QString OdbcConnectionString(const QString& connectionString);
