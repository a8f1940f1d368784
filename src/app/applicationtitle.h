#pragma once

#include <QString>

// The application title: the program file's name without its folder, cut at its first ".",
// the first character kept as it is and every later one lowered ("AbcDef.exe" -> "Abcdef").
[[nodiscard]] QString ApplicationTitle(const QString& programPath);
