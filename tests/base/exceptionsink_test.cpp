#include "exceptionsink.h"

#include <gtest/gtest.h>

#include <vector>

#include "exception.h"

TEST(Guarded, HandsEscapingExceptionToTheSinkAndRestoresThePrevious) {
  std::vector<QString> seen;
  ExceptionSink previous = SetExceptionSink([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      seen.push_back(e.Message());
    }
  });
  Guarded([] { throw Exception(QStringLiteral("first")); });
  Guarded([] {});
  Guarded([] { throw Exception(QStringLiteral("second")); });
  SetExceptionSink(std::move(previous));
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}
