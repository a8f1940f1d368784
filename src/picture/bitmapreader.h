#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

// Reads a bitmap file into an RGB picture with 8 bits per channel: the OS/2 core header or a
// Windows information header, 1, 4, 8, 16, 24 or 32 bits per pixel, colour tables, bit-field
// masks, run-length compression of 4 and 8 bits, rows bottom-up or top-down. A zero-length
// file gives a 0 x 0 picture. Raises "Cannot open file %s", "Stream read error" (the file
// ends before what its headers announce) and "Bitmap image is not valid", also for a file
// larger than the decoder budget. Only a regular file is opened (see OpenRegularFile).
[[nodiscard]] QImage ReadBitmapFile(const QString& fileName);

class QIODevice;

// The same for the bitmap file in device, from its position on; a failed read raises "Stream
// read error".
[[nodiscard]] QImage ReadBitmap(QIODevice& device);

// The same for the whole content of a bitmap file.
[[nodiscard]] QImage DecodeBitmap(std::span<const std::uint8_t> file);
