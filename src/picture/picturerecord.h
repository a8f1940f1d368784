#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include "picture/jpegimage.h"

class QImage;

// The record of the picture table, as every part of the program and its tests knows it: the
// name field, the picture field, and the picture a record stores, a square of
// kRecordPictureSide on a side (the image area's size too) in the stored JPEG format at
// kRecordPictureQuality. Field lookups ignore case.
inline constexpr QLatin1String kNameFieldName("PicName");
inline constexpr QLatin1String kPictureFieldName("Pic");
inline constexpr int kRecordPictureSide = 300;
inline constexpr int kRecordPictureQuality = 70;

// What a record without a name is called where it needs one (an exported file, a thumbnail
// read aloud): "Record 4" for the record at place 3, counted from 0.
[[nodiscard]] QString UnnamedRecordName(int index);

// Whether a record's stored value holds a picture: an empty value, and one whose first byte is
// 0 (read as a zero-terminated text it is empty), whatever follows, hold none. The display, the
// thumbnails, Copy, Save as and the export all ask this.
[[nodiscard]] bool HoldsPicture(const QByteArray& value);

// A JPEG or bitmap file (by its extension; any other gives an empty image unopened) and a
// picture in memory, fitted into the record's square on white at the record's quality, not
// yet encoded. Neither touches anything but its argument, so both may run on any thread.
[[nodiscard]] TJPEGImage FitPictureFileForRecord(const QString& path, bool refuseDamaged = false);
[[nodiscard]] TJPEGImage FitBitmapForRecord(const QImage& bitmap);
