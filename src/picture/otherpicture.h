#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "picture/decodememory.h"

// Pictures of the kinds that a pasted or dropped image may have besides the JPEG and bitmap
// files that the fitting reads: PNG, GIF, TIFF and WebP, as far as this Qt has readers for
// them. They are held to the file path's bounds: at most kMaxPicturePixels, rows that a
// decoded picture can hold, and 4 bytes a pixel decoded; a larger picture is refused from its
// header, before anything is decoded.

// The reader's format name ("png") for a file extension or a clipboard type ("image/png"),
// compared without regard to case; empty for anything that is not one of those kinds here.
[[nodiscard]] QByteArray OtherPictureFormat(const QString& extensionOrType);

// A decoded picture with the room it takes in the program's decode budget
// (PictureDecodeMemory), held as long as this is.
struct DecodedPicture {
  QImage picture;
  DecodeMemory::Room room;
};

// Decodes bytes of that format (the first frame of an animation; no orientation tag applied),
// once there is room for the decoded picture: a decode waits while others hold the budget.
// Raises the reason it cannot: the reader's own words, or the size that is too large.
[[nodiscard]] DecodedPicture DecodeOtherPicture(const QByteArray& bytes, const QByteArray& format);

// A file of such a kind, read as DecodeOtherPicture reads bytes, its bytes counted in the room
// and read only once that is there: "Cannot open file %s" when it is no regular file, and a
// larger file than any picture within the bounds refused unread.
[[nodiscard]] DecodedPicture ReadOtherPictureFile(const QString& path, const QByteArray& format);
