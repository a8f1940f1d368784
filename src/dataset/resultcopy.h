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

// A value per column, each NULL of the column's value type: a new record.
[[nodiscard]] std::vector<QVariant> NullValues(const std::vector<OdbcColumn>& columns);

// Whether two results have the same columns (names and types) in the same order.
[[nodiscard]] bool SameLayout(const std::vector<OdbcColumn>& a, const std::vector<OdbcColumn>& b);
