/*
 * Checks that Guarded hands an exception escaping its callable to the sink installed at that
 * moment, and that SetExceptionSink returns the sink it replaces, so that a caller can put it back
 * later.
 */
#include "base/exceptionsink.h"

#include <gtest/gtest.h>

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

}  // namespace
