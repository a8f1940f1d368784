/*
 * Serves single values from a result still held by its statement, fetching the wanted row first.
 */
#include "keptresult.h"

#include "databaseerror.h"
#include "datasetmessages.h"
#include "odbcconnection.h"

KeptResult::KeptResult(std::shared_ptr<OdbcConnection> connection)
    : connection_(std::move(connection)), statement_(*connection_) {}

QVariant KeptResult::Value(qint64 row, int column, OdbcValueType type) {
  if (!statement_.FetchAbsolute(row)) throw EDatabaseError(DataSetMessages::kKeptRowMissing);
  // ODBC counts columns from 1, so column 0 is read as 1.
  return statement_.Value(SQLUSMALLINT(column + 1), type);
}
