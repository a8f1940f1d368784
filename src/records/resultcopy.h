#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "odbccolumn.h"
#include "storedrow.h"

class OdbcConnection;

// The whole result of a query, read onto the client.
struct ResultCopy {
  std::vector<OdbcColumn> columns;
  std::vector<StoredRow> rows;
};

// Runs the query under the command time-out (seconds; 0: none) and reads every row.
[[nodiscard]] ResultCopy ReadWholeResult(OdbcConnection& connection, const QString& sql,
                                         int timeoutSeconds,
                                         const std::vector<QVariant>& parameters = {});
