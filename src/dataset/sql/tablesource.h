#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "odbc/odbccolumn.h"

class OdbcConnection;
struct TableShape;

// What a read of the table's query goes on (see SqlDialect::ReadTable): the connection it is
// read over, and what a reader on a connection of its own needs.
struct TableSource {
  std::shared_ptr<OdbcConnection> over;  // a result left in the driver keeps it open
  QString connectionString;              // connects anew, the dialect's settings added
  int timeoutSeconds = 0;                // every statement's on such a connection; 0: none
  QString dataSource;                    // the data source's name: its settings may decide
};

// The shape of the table that the query reads, given the query's columns: found (probed) the
// first time it is asked, the one known from the open on a read again.
using TableShapeOf = std::function<const TableShape&(const std::vector<OdbcColumn>& columns)>;
