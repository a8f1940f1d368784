/*
 * Swaps in an exception sink that stores each message, and puts the previous sink back at the end,
 * so nested collectors must end in reverse order.
 */
#pragma once

#include <QString>

#include <exception>
#include <vector>

#include "base/exception.h"
#include "base/exceptionsink.h"

// Collects the messages of what reaches the error box while it lives.
class ReportedErrors {
 public:
  // The sink captures this, so the object must stay where it is.
  ReportedErrors()
      : previous_(SetExceptionSink([this](std::exception_ptr error) {
          try {
            std::rethrow_exception(error);
          } catch (const Exception& e) {
            messages.push_back(e.Message());
          }
        })) {}
  ~ReportedErrors() { SetExceptionSink(std::move(previous_)); }
  ReportedErrors(const ReportedErrors&) = delete;
  ReportedErrors& operator=(const ReportedErrors&) = delete;

  std::vector<QString> messages;

 private:
  ExceptionSink previous_;
};
