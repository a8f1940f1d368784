/*
 * Ties an ODBC handle's allocation and release to an object's lifetime.
 */
#include "odbc/odbchandle.h"

#include "odbc/odbcapi.h"
#include "odbc/odbcerror.h"

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  const SQLRETURN result = OdbcApi::Instance().AllocHandle(type, parent, &handle_);
  // No new handle exists to ask, so the parent holds the diagnostics: the environment for a
  // connection, the connection for a statement. An environment has no parent, hence the fixed
  // message.
  if (!SQL_SUCCEEDED(result)) {
    if (parent == SQL_NULL_HANDLE) {
      throw EOdbcError(QStringLiteral("Cannot allocate an ODBC environment"), QString(), 0);
    }
    throw EOdbcError::FromHandle(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent);
  }
}

OdbcHandle::~OdbcHandle() {
  if (handle_ != SQL_NULL_HANDLE) OdbcApi::Instance().FreeHandle(type_, handle_);
}

void OdbcHandle::Check(SQLRETURN result) const { CheckOdbc(result, type_, handle_); }
