#pragma once

#include <QString>
#include <QtGlobal>

// A number of bytes as messages give it, with one decimal in the unit that suits it: "2.6 GB",
// "512.0 KB", "17 bytes". With unitOf, the unit that suits unitOf, so that two sizes in one
// message read in the same unit.
[[nodiscard]] QString SizeText(qint64 bytes, qint64 unitOf = -1);
