#pragma once

#include "sqldialect.h"

// SQLite through its ODBC driver: IS for NULL-safe equality, the row id for telling rows
// apart and for the inserted row, and a timer that cancels a statement over its time, since
// the driver takes the time-out but lets a running statement go on.
class SqliteDialect : public SqlDialect {
 public:
  [[nodiscard]] QString SameValue(const TableShape& shape, const std::vector<OdbcColumn>& columns,
                                  std::size_t column) const override;
  [[nodiscard]] QString OneRowOnly(const TableShape& shape, const QString& quotedTable,
                                   const QString& where) const override;
  [[nodiscard]] QString InsertedRow(const TableShape& shape, const std::vector<OdbcColumn>& columns,
                                    const std::vector<bool>& known) const override;
  [[nodiscard]] std::unique_ptr<OdbcCancelTimer> LimitTime(OdbcConnection& connection,
                                                           OdbcStatement& statement,
                                                           int seconds) const override;
  void ProbeTable(OdbcConnection& connection, const std::vector<OdbcColumn>& columns,
                  TableShape& shape) const override;
};
