#pragma once

#include <QByteArray>
#include <QString>

// The ways a picture file's bytes reach the program, each run the way the program runs it.
// Each returns the message of the failure it raised, or an empty text when it succeeded; the
// fuzz targets and the regression test of their findings share them.

// Decodes the bytes as a bitmap file.
[[nodiscard]] QString RunBitmapPath(const QByteArray& bytes);

// Loads the bytes into a JPEG image and draws it into a 300 x 300 picture display.
[[nodiscard]] QString RunJpegDrawPath(const QByteArray& bytes);

// Writes the bytes to a private file named ".bmp" when they start with "B" (no JPEG stream
// does) and ".jpg" otherwise, fits that file into 300 x 300 and encodes the result at
// quality 70, as loading a picture into a record does.
[[nodiscard]] QString RunFitPath(const QByteArray& bytes);

// Writes the bytes to a private file named as RunFitPath does and reads it as the open-picture
// dialog's preview does.
[[nodiscard]] QString RunPreviewPath(const QByteArray& bytes);

// RunFitPath and then RunPreviewPath: the two readers of a chosen file, for one fuzz target.
[[nodiscard]] QString RunFilePaths(const QByteArray& bytes);

// The first byte picks a kind (PNG, GIF, TIFF, WebP, as far as they are read here, or one of
// the further kinds a clipboard may offer that Qt's own readers take: BMP, PPM, PGM, PBM, XPM,
// XBM, ICO); the rest is decoded as a pasted or dropped picture of that kind is, fitted into
// 300 x 300 and encoded.
[[nodiscard]] QString RunOtherPicturePath(const QByteArray& bytes);

// The bytes, as UTF-16, split at each U+000A into picture names, each made into an export
// file name of one folder. Aborts when a name is not valid, visible and unique (ignoring case)
// or passes 255 bytes; returns an empty text.
[[nodiscard]] QString RunExportNamesPath(const QByteArray& bytes);

// Decodes the bytes as a record's stored picture is decoded for the pictures window's
// thumbnails.
[[nodiscard]] QString RunThumbnailPath(const QByteArray& bytes);

// Checks the stored layout of the bytes as a dropped or imported file's is checked, and
// decodes them as such a file is when it passes.
[[nodiscard]] QString RunStoredPicturePath(const QByteArray& bytes);
// The names, split from the bytes as RunExportNamesPath splits them (the first
// kMaxOrderedNames), compared pairwise in the natural name order. Aborts when that order is
// not a strict weak order over them, or when sorting them gives another order for the names
// given the other way round; returns an empty text.
inline constexpr qsizetype kMaxOrderedNames = 64;
[[nodiscard]] QString RunNaturalOrderPath(const QByteArray& bytes);
