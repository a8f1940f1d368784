#pragma once

#include <QString>

#include <vector>

#include "dataset/sql/storedrow.h"
#include "odbc/odbccolumn.h"

class OdbcConnection;
class SqlDialect;

// Helpers of the dialects' table probes.

// The rows of a catalog query whose one parameter is the table's name.
[[nodiscard]] std::vector<StoredRow> CatalogRows(OdbcConnection& connection,
                                                 const SqlDialect& dialect, const QString& sql,
                                                 const QString& table);
// The first value of the first row as text; empty without rows.
[[nodiscard]] QString FirstText(const std::vector<StoredRow>& rows);
// The result column of that name, ignoring case as field lookup does; -1 when there is none.
[[nodiscard]] int ColumnIndex(const std::vector<OdbcColumn>& columns, const QString& name);
