#include "base/exceptionsink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>
#include <thread>
#include <vector>

#include "base/exception.h"

namespace {

// A sink that keeps the messages of what reaches it.
ExceptionSink Recorder(std::vector<QString>& seen) {
  // The sink receives only an exception_ptr, so it has to rethrow it to read the message. Whatever
  // is not an Exception would leave the sink again.
  return [&seen](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      seen.push_back(e.Message());
    }
  };
}

TEST(Guarded, HandsEscapingExceptionToTheSinkAndRestoresThePrevious) {
  std::vector<QString> before;
  std::vector<QString> seen;
  ExceptionSink original = SetExceptionSink(Recorder(before));
  ExceptionSink previous = SetExceptionSink(Recorder(seen));
  Guarded([] { throw Exception(QStringLiteral("first")); });
  Guarded([] {});
  Guarded([] { throw Exception(QStringLiteral("second")); });
  SetExceptionSink(std::move(previous));
  Guarded([] { throw Exception(QStringLiteral("after the restore")); });
  SetExceptionSink(std::move(original));
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
  EXPECT_EQ(before, (std::vector<QString>{QStringLiteral("after the restore")}));
}

// Whatever a thread of the program's own catches reaches the sink on the application's thread,
// where the window can show it: our exceptions, the standard library's, and those of no known
// kind.
TEST(ReportFromWorker, HandsEveryKindToTheSinkOnTheApplicationsThread) {
  std::vector<QString> seen;
  std::vector<bool> onApplicationThread;
  ExceptionSink previous = SetExceptionSink([&](std::exception_ptr error) {
    seen.push_back(ExceptionMessage(error));
    onApplicationThread.push_back(QThread::currentThread() == qApp->thread());
  });
  std::thread worker([] {
    for (int kind = 0; kind < 3; ++kind) {
      try {
        if (kind == 0) throw Exception(QStringLiteral("ours"));
        if (kind == 1) throw std::runtime_error("standard");
        throw 42;
      } catch (...) {
        ReportFromWorker(std::current_exception());
      }
    }
  });
  worker.join();
  EXPECT_TRUE(seen.empty());
  QCoreApplication::processEvents();
  SetExceptionSink(std::move(previous));
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("ours"), QStringLiteral("standard"), {}}));
  EXPECT_EQ(onApplicationThread, (std::vector<bool>{true, true, true}));
}

}  // namespace
