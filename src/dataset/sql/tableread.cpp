#include "dataset/sql/tableread.h"

#include <optional>

#include "dataset/sql/tableconnection.h"
#include "odbc/odbcstatement.h"

namespace {

// The query's columns as the driver describes them without running it: a snapshot reads the
// table by its shape, so that comes first.
std::vector<OdbcColumn> DescribedColumns(OdbcConnection& over, const QString& sql) {
  return OdbcStatement(over).Describe(sql);
}

}  // namespace

TableRead ReadTable(const std::shared_ptr<OdbcConnection>& over, const TableConnection& connection,
                    const QString& sql) {
  const SqlDialect& dialect = connection.Dialect();
  std::optional<TableShape> shape;
  if (dialect.KeepsSnapshots(*over)) {
    const std::vector<OdbcColumn> columns = DescribedColumns(*over, sql);
    shape = ProbeTable(*over, dialect, sql, columns);
    if (auto result = dialect.ReadSnapshot(connection.ConnectionString(), *shape, columns,
                                           connection.TimeoutSeconds())) {
      return {std::move(*result), std::move(*shape)};
    }
  }
  ResultCopy result = ReadTableResult(over, dialect, sql, connection.DriverHoldsWholeResults());
  if (!shape) shape = ProbeTable(*over, dialect, sql, result.columns);
  return {std::move(result), std::move(*shape)};
}

ResultCopy ReadTableAgain(const std::shared_ptr<OdbcConnection>& over,
                          const TableConnection& connection, const QString& sql,
                          const TableShape& shape) {
  const SqlDialect& dialect = connection.Dialect();
  if (dialect.KeepsSnapshots(*over)) {
    // Columns that changed since the open are the caller's to find and report.
    if (auto result =
            dialect.ReadSnapshot(connection.ConnectionString(), shape, DescribedColumns(*over, sql),
                                 connection.TimeoutSeconds())) {
      return std::move(*result);
    }
  }
  return ReadTableResult(over, dialect, sql, connection.DriverHoldsWholeResults());
}
