#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures and picture files the display and load tests make for themselves.

// Every pixel differs from its neighbours and from the window colour; `seed` tells two apart.
[[nodiscard]] QImage TestPattern(int width, int height, int seed = 0);
// The pattern in the stored picture format (kRecordPictureQuality).
[[nodiscard]] QByteArray StoredPicture(int width, int height, int seed = 0);
// A bitmap file of the pattern (24 bits per pixel).
QString WriteBitmapFile(const QString& path, int width, int height, int seed = 0);
// What the load command stores for a file.
[[nodiscard]] QByteArray FittedBytes(const QString& path);
