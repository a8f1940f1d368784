/*
 * Reads single values on demand from a result held by the driver, moving the cursor to the
 * requested row before each read.
 */
#include "staticcursorresult.h"

#include "databaseerror.h"
#include "datasetmessages.h"
#include "odbcconnection.h"
#include "sqldialect.h"

// The statement is built from the member, as the parameter is null once moved from.
StaticCursorResult::StaticCursorResult(std::shared_ptr<OdbcConnection> connection,
                                       const SqlDialect& dialect)
    : connection_(std::move(connection)), dialect_(dialect), statement_(*connection_) {}

QVariant StaticCursorResult::Value(qint64 row, int index, const OdbcColumn& column) {
  if (!statement_.FetchAbsolute(row)) throw EDatabaseError(DataSetMessages::kKeptRowMissing);
  // ODBC numbers columns from 1, so index 0 reads column 1.
  return dialect_.ReadValue(statement_, SQLUSMALLINT(index + 1), column);
}
