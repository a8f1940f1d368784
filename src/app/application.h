#pragma once

#include <QApplication>
#include <QString>

#include <exception>

#include "base/exceptionsink.h"

// The application object: QApplication plus the reporting of what escapes a handler. It
// installs itself as the exception sink for its lifetime, and shows every reported exception
// in the error box titled with the application title; a report made while a paint event is
// being delivered is shown once that event is over, never inside it.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  [[nodiscard]] const QString& Title() const;

  void HandleException(std::exception_ptr error);

  // The start-up failure: the "Application Error" box, the same text on standard error.
  // Returns the exit code of the program (1).
  int ReportStartupFailure(std::exception_ptr error, const void* failedCode);

  // A backstop only: handlers catch for themselves through Guarded().
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QString title_;
  int paintDepth_ = 0;
  ExceptionSink previousSink_;
};
