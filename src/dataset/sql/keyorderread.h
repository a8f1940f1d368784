#pragma once

#include <QtGlobal>

#include <vector>

#include "dataset/sql/resultcopy.h"
#include "odbc/odbccolumn.h"

class OdbcConnection;
class SqlDialect;
struct TableShape;

// Reads every row of the one table the shape names in the order of its key, in pieces of about
// pieceBytes each read by a statement of its own, the next piece beginning after the last key
// read: the driver holds one piece at a time, however it holds a result, and the table's copy
// holds the rows (its long values beyond the memory budget in the copy's file). columns are the
// table's result columns, which the shape's key numbers. The pieces show one state of the table
// only where the caller holds one for the connection (a snapshot transaction).
[[nodiscard]] ResultCopy ReadInKeyOrder(OdbcConnection& connection, const SqlDialect& dialect,
                                        const TableShape& shape,
                                        const std::vector<OdbcColumn>& columns, qint64 pieceBytes);

// Whether ReadInKeyOrder can read the table of this shape: it has a key, none of its columns
// long.
[[nodiscard]] bool KeyOrderReadable(const TableShape& shape,
                                    const std::vector<OdbcColumn>& columns);
