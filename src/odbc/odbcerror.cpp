/*
 * Turns the diagnostic records of a handle into one exception. They must be read before another
 * call on that handle clears them.
 */
#include "odbc/odbcerror.h"

#include <QStringList>

#include "odbc/odbcapi.h"

EOdbcError EOdbcError::FromHandle(SQLSMALLINT handleType, SQLHANDLE handle) {
  const OdbcApi& api = OdbcApi::Instance();
  QStringList lines;
  QString firstState;
  int firstNative = 0;
  // Records count from 1. Two of them give a message of two lines, with the state and native code
  // of the first.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[2048] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN result = api.GetDiagRec(handleType, handle, record, state, &native, text,
                                            SQLSMALLINT(std::size(text)), &length);
    if (!SQL_SUCCEEDED(result)) break;
    const QString line = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    if (record == 1) {
      firstState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
      firstNative = native;
    }
    lines.push_back(line);
  }
  if (lines.isEmpty()) lines.push_back(QStringLiteral("Unknown ODBC error"));
  return EOdbcError(lines.join(QLatin1Char('\n')), firstState, firstNative);
}

void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle) {
  // SQL_NO_DATA counts as a failure here, so callers that expect it, such as OdbcStatement::Fetch,
  // test for it first.
  if (!SQL_SUCCEEDED(result)) throw EOdbcError::FromHandle(handleType, handle);
}
