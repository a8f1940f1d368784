#pragma once

#include <QtGlobal>

// The most pixels a source picture may have: a 6000x4000 photo is 24 million, and a
// picture past this limit is refused before anything is allocated for it.
inline constexpr qint64 kMaxPicturePixels = 250'000'000;
