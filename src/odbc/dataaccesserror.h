#pragma once

#include "base/exception.h"

// The data-access layer itself is missing (the ODBC driver manager cannot be loaded): the
// picture table cannot even be created, which is a start-up failure.
class EDataAccessError : public Exception {
 public:
  EDataAccessError()
      : Exception(QStringLiteral(
            "Error creating object.  Please verify that the Microsoft Data Access Components "
            "2.1 (or later) have been properly installed")) {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EDataAccessError"; }
};
