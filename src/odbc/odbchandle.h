#pragma once

#include <sql.h>

// Owns one ODBC handle and frees it on destruction.
class OdbcHandle {
 public:
  // Allocates a handle of the type under the parent (SQL_NULL_HANDLE for an environment).
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle();
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  [[nodiscard]] SQLHANDLE Get() const noexcept { return handle_; }
  [[nodiscard]] SQLSMALLINT Type() const noexcept { return type_; }
  // Raises the handle's diagnostics when the return code is a failure.
  void Check(SQLRETURN result) const;

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};
