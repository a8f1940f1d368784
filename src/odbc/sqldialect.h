#pragma once

// The SQL flavour of the database behind a connection, where statements must differ.
enum class SqlDialect {
  SQLite,    // IS for NULL-safe equality, rowid, last_insert_rowid()
  MySql,     // MariaDB and MySQL: <=>, LIMIT on UPDATE/DELETE, LAST_INSERT_ID()
  Standard,  // anything else: IS NOT DISTINCT FROM
};
