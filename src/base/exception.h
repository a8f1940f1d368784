#pragma once

#include <QString>

#include <exception>
#include <string>

// The one exception family of the program. Every failure that reaches the user is an
// Exception whose Message() is exactly the text the error box shows (before the period
// rule). ClassName() names the kind for the start-up failure report.
class Exception : public std::exception {
 public:
  explicit Exception(QString message)
      : message_(std::move(message)), utf8_(message_.toStdString()) {}

  [[nodiscard]] const QString& Message() const noexcept { return message_; }
  [[nodiscard]] const char* what() const noexcept override { return utf8_.c_str(); }
  [[nodiscard]] virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  QString message_;
  std::string utf8_;
};

// The silent abort: escaping a handler, it is dropped without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EAbort"; }
};
