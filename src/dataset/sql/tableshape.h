#pragma once

#include <QString>

#include <vector>

#include "odbc/odbccolumn.h"

class OdbcConnection;
class SqlDialect;

// What the database itself says about the table behind the query: drivers here report every
// column updatable (SQLite) or "unknown" (MariaDB), so the dialect asks the database's catalog.
struct TableShape {
  QString table;               // the one table the query reads; empty when it is anything else
  bool modifiable = false;     // one base table (or a view the database can update)
  bool view = false;           // a view: its rows have no physical address
  std::vector<int> key;        // result columns that identify a row; empty: none known
  std::vector<bool> computed;  // per result column: filled by the database, never written
  int autoIncrement = -1;      // the result column the database numbers on insert, if any
  // Per result column of text: what the dialect needs to compare it byte for byte where the
  // column's own collation may take different texts as equal (MariaDB: the character set,
  // PostgreSQL: the collation to compare under); empty where plain comparison does.
  std::vector<QString> binaryText;
  // Per result column: the type the table declares for it (SQLite, where it decides how the
  // column converts what is stored); empty when not known.
  std::vector<QString> declaredType;
  // Per result column: its type has no equality of its own (PostgreSQL's json), so it is
  // compared through its text form.
  std::vector<bool> comparedAsText;
  // Whether the table may have triggers, which can store other values than a write sent; the
  // probe clears it where the catalog tells.
  bool triggers = true;
  // The primary key's column names, where the dialect's probe found them (then the driver's
  // catalog is not asked); empty: not known.
  std::vector<QString> primaryKey;
  // The name that reaches the row id of a row in SQLite, one that no column of the table takes
  // for itself; empty when every such name is taken or the table has no row ids.
  QString rowId;
};

// Finds the shape of the table that "select * from <table>" reads. A result whose column names
// repeat (ignoring case) is not modifiable: no statement could tell those columns apart.
[[nodiscard]] TableShape ProbeTable(OdbcConnection& connection, const SqlDialect& dialect,
                                    const QString& sql, const std::vector<OdbcColumn>& columns);
