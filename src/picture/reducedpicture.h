#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <stop_token>

#include "picture/picturekind.h"

class QIODevice;

// What the open-picture dialog's preview shows of a picture file: the picture reduced to at
// most largestSide pixels a side, and the picture's own size. The panel is an approximation,
// so a JPEG file is decoded at the library's reduced scale (1/2, 1/4 or 1/8 of each side) as
// far as that still gives 7/8 of the reduced size on each side (and is then kept at the size
// it gives), and a bitmap is sampled as the fitting samples it;
// a file is read in pieces as decoding goes on, never whole (of an uncompressed bitmap only
// the rows taken), and a JPEG file larger than kMaxPreviewJpegBytes is not read at all.
struct ReducedPicture {
  static constexpr qint64 kMaxPreviewJpegBytes = 128 * 1024 * 1024;
  // The largest side the dialog's preview asks for.
  static constexpr int kDialogSide = 800;

  QImage image;
  QSize size;
};

// Reads the preview of path, on any thread. Raises as the readers do ("Cannot open file %s"
// for anything but a regular file, "JPEG error #%d", "Bitmap image is not valid"), and "Stream
// read error" also once stop is requested, which ends the read at its next piece. An
// extension that names no picture kind gives a null image.
[[nodiscard]] ReducedPicture ReadReducedPicture(const QString& path, int largestSide,
                                                std::stop_token stop = {});
// The same for a picture of kind (Jpeg or Bitmap) on device, open for reading at the
// picture's start; the file-size bound is the caller's.
[[nodiscard]] ReducedPicture ReadReducedPicture(QIODevice& device, PictureKind kind,
                                                int largestSide, std::stop_token stop = {});
