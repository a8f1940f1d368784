#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "odbc/odbccolumn.h"

class OdbcConnection;
class SqlDialect;

// What one engine's dialect learns of the table for its own use when it probes it (see
// SqlDialect::ProbeTable): each dialect derives a kind of its own, and only that dialect reads
// it back (TableShape::FactsOf). Engine-neutral code never looks inside.
class EngineFacts {
 public:
  virtual ~EngineFacts() = default;
};

// What the database itself says about the table behind the query: drivers here report every
// column updatable (SQLite) or "unknown" (MariaDB), so the dialect asks the database's catalog.
// Every field but engine means the same for every engine.
struct TableShape {
  QString table;               // the one table the query reads; empty when it is anything else
  bool modifiable = false;     // one base table (or a view the database can update)
  std::vector<int> key;        // result columns that identify a row; empty: none known
  std::vector<bool> computed;  // per result column: filled by the database, never written
  int autoIncrement = -1;      // the result column the database numbers on insert, if any
  // The primary key's column names, where the dialect's probe found them (then the driver's
  // catalog is not asked); empty: not known.
  std::vector<QString> primaryKey;
  // What the dialect that probed the table learned for itself; none where its probe did not
  // run (the query reads no one table, or its column names repeat: nothing is written then).
  std::shared_ptr<const EngineFacts> engine;

  // The dialect's own facts as the kind it made (Facts, default-constructible); Facts{}, which
  // stands for "nothing learned", where the probe made none of that kind.
  template <class Facts>
  [[nodiscard]] const Facts& FactsOf() const {
    static const Facts none{};
    const auto* facts = dynamic_cast<const Facts*>(engine.get());
    return facts != nullptr ? *facts : none;
  }
};

// The one table whose rows the query shows one to one ("select * from <table>"); empty for any
// other query.
[[nodiscard]] QString TableOfQuery(const QString& sql);

// Finds the shape of the table that "select * from <table>" reads. A result whose column names
// repeat (ignoring case) is not modifiable: no statement could tell those columns apart.
[[nodiscard]] TableShape ProbeTable(OdbcConnection& connection, const SqlDialect& dialect,
                                    const QString& sql, const std::vector<OdbcColumn>& columns);
