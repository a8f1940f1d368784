#pragma once

#include <QVariant>

#include <memory>

#include "odbccolumn.h"
#include "odbcstatement.h"

class OdbcConnection;
class SqlDialect;

// The table's query result as the driver holds it on the client behind a static cursor. The
// table copies only the short values of each row and reads the long ones (pictures) from here
// when a record needs them, so the result is held on the client once. A static cursor never
// sees later changes of other clients, so these values stay those read at open or refresh.
// The connection the result was read over lives as long as the result: its cursor is part of
// it, also after the table went on to a new connection.
class KeptResult {
 public:
  // The dialect reads the values; it outlives the result.
  KeptResult(std::shared_ptr<OdbcConnection> connection, const SqlDialect& dialect);

  [[nodiscard]] OdbcStatement& Statement() { return statement_; }
  // The value of a column (0: the first) of a row (1: the first) in the result.
  [[nodiscard]] QVariant Value(qint64 row, int index, const OdbcColumn& column);

 private:
  std::shared_ptr<OdbcConnection> connection_;
  const SqlDialect& dialect_;
  OdbcStatement statement_;
};
