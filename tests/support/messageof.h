#pragma once

#include <QString>

#include "base/exception.h"

// The message of the exception that action raises, or an empty text when it raises none.
template <class Action>
[[nodiscard]] QString MessageOf(Action&& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}
