#pragma once

#include <QString>

#include <memory>

#include "dataset/sql/resultcopy.h"
#include "dataset/sql/tableshape.h"

class OdbcConnection;
class TableConnection;

// How the picture table reads its query, in the cheapest of three ways that keep the static
// copy's behaviour: in a snapshot that leaves the pictures in the database where the engine
// keeps one without holding up writers (SQLite in WAL mode); leaving them in the driver's
// result where the driver holds it whole anyway; otherwise copying every value.

// The read of Open (over the connection given, with the table connection's dialect, settings
// and time-out), with the shape of the table behind the query.
struct TableRead {
  ResultCopy result;
  TableShape shape;
};
[[nodiscard]] TableRead ReadTable(const std::shared_ptr<OdbcConnection>& over,
                                  const TableConnection& connection, const QString& sql);

// The read of Refresh, the table's shape known.
[[nodiscard]] ResultCopy ReadTableAgain(const std::shared_ptr<OdbcConnection>& over,
                                        const TableConnection& connection, const QString& sql,
                                        const TableShape& shape);
