#pragma once

#include <sql.h>

#include "base/exception.h"

// An error reported by the driver manager or a driver. The message is the diagnostic text of
// every record, one per line; the first record's SQLSTATE and native code are kept for tests
// and callers that must tell errors apart.
class EOdbcError : public Exception {
 public:
  EOdbcError(QString message, QString sqlState, int nativeCode)
      : Exception(std::move(message)), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}

  // Collects the diagnostics of a failed call on the handle.
  [[nodiscard]] static EOdbcError FromHandle(SQLSMALLINT handleType, SQLHANDLE handle);

  [[nodiscard]] const QString& SqlState() const noexcept { return sqlState_; }
  [[nodiscard]] int NativeCode() const noexcept { return nativeCode_; }
  [[nodiscard]] const char* ClassName() const noexcept override { return "EOdbcError"; }

 private:
  QString sqlState_;
  int nativeCode_;
};

// Raises the handle's diagnostics when the return code is a failure.
void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle);
