#pragma once

#include <QString>

// Texts of the two boxes in which failures reach the user.

// The error box: a "." is appended when the message is not empty and its last character lies
// above "." (every non-ASCII character does); a message ending in "." or below stays as it is.
[[nodiscard]] QString ErrorBoxText(const QString& message);

inline constexpr const char* kStartupFailureTitle = "Application Error";

// The start-up failure box: the kind, the module and the address relative to the module, then
// the message with a "." appended unless it is empty or already ends in one.
[[nodiscard]] QString StartupFailureText(const QString& className, const QString& moduleName,
                                         quintptr moduleOffset, const QString& message);
