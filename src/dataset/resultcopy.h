#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "odbccolumn.h"
#include "storedrow.h"

class OdbcConnection;
class SqlDialect;

// The whole result of a query, read onto the client.
struct ResultCopy {
  std::vector<OdbcColumn> columns;
  std::vector<StoredRow> rows;
};

// Runs the query and reads every row, each as the dialect reads it.
[[nodiscard]] ResultCopy ReadWholeResult(OdbcConnection& connection, const SqlDialect& dialect,
                                         const QString& sql,
                                         const std::vector<QVariant>& parameters = {});
// The same under the command time-out (seconds; 0: none), as the dialect makes it hold.
[[nodiscard]] ResultCopy ReadWholeResultWithin(OdbcConnection& connection,
                                               const SqlDialect& dialect, const QString& sql,
                                               int timeoutSeconds);

// A value per column, each NULL of the column's value type: a new record.
[[nodiscard]] std::vector<QVariant> NullValues(const std::vector<OdbcColumn>& columns);

// Whether two results have the same columns (names and types) in the same order.
[[nodiscard]] bool SameLayout(const std::vector<OdbcColumn>& a, const std::vector<OdbcColumn>& b);
