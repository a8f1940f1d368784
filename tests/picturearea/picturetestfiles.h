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
// A 24-bit top-down bitmap file of width x height whose pixel rows are a hole in the file
// (black, and no disk): a picture of hundreds of megabytes made at once. The file ends after
// fileBytes bytes, so that it can also hold less than its header announces.
QString WriteHollowBitmapFile(const QString& path, int width, int height, qint64 fileBytes);
// What the load command stores for a file.
[[nodiscard]] QByteArray FittedBytes(const QString& path);
