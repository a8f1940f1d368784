#include "odbc/odbctransaction.h"

#include "odbc/odbcconnection.h"

OdbcTransaction::OdbcTransaction(OdbcConnection& connection) : connection_(connection) {
  connection_.SetAutoCommit(false);
}

OdbcTransaction::~OdbcTransaction() {
  if (committed_) return;
  try {
    connection_.Rollback();
  } catch (...) {
    // The connection is gone; the failure that ended the work is the one to report.
  }
  RestoreAutoCommit();
}

void OdbcTransaction::Commit() {
  connection_.Commit();
  committed_ = true;
  RestoreAutoCommit();
}

void OdbcTransaction::RestoreAutoCommit() noexcept {
  try {
    connection_.SetAutoCommit(true);
  } catch (...) {
    // SetAutoCommit marked the connection as unusable; the next step opens a new one.
  }
}
