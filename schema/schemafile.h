#pragma once

#include <QString>

class OdbcConnection;

// Creates the picture table on a connection from the project's schema file for its engine
// (schema/sqlite.sql, mariadb.sql or postgresql.sql, named by fileName), one statement at a
// time: "--" comment lines are dropped and the rest is split at ";". Each statement's answer, if
// any, is read, since SQLite's driver carries out a pragma only as its answer is read.
void CreateFromSchema(OdbcConnection& connection, const QString& fileName);
