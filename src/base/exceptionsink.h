#pragma once

#include <QString>

#include <exception>
#include <functional>

// Where an exception that escapes an event handler goes. Qt's GUI modules are built without
// exception support here, so no exception may unwind through a Qt frame: every place where Qt
// calls our code runs its body through Guarded(), which hands any escaping exception to the
// sink. The application installs the sink that shows the error box; tests install recorders.
using ExceptionSink = std::function<void(std::exception_ptr)>;

// Installs a new sink and returns the previous one.
ExceptionSink SetExceptionSink(ExceptionSink sink);

// The message an escaped exception carries (empty for one of no known kind).
[[nodiscard]] QString ExceptionMessage(std::exception_ptr error);

// Hands the exception to the current sink (the default sink writes to stderr).
void ReportException(std::exception_ptr error) noexcept;

// From a thread of the program's own: hands the exception to the sink on the application's
// thread, where the window can show it (at once when there is no application).
void ReportFromWorker(std::exception_ptr error) noexcept;

template <class Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    ReportException(std::current_exception());
  }
}
