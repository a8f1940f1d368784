#pragma once

#include "base/exception.h"

// A failure the picture table reports itself. Texts about the table's own rules carry the
// table's name in front ("ADOTAble1: ..."); see DataSetError().
class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(QString message) : Exception(std::move(message)) {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EDatabaseError"; }
};

// "<component>: <text>", the form of every message a data component raises itself.
[[nodiscard]] inline EDatabaseError DataSetError(const QString& component, const QString& text) {
  return EDatabaseError(component + QStringLiteral(": ") + text);
}

// The gate's refusal while the table's worker works with the database ("<component>: " and
// DataSetMessages::kStoring): the same call may be made again once the work is over (see
// TDataSource::NotifyWorkEnded).
class ETableWorking : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};
