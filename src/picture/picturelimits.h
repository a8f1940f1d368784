#pragma once

#include <QtGlobal>

#include <climits>

// The most pixels a source picture may have: a 6000x4000 photo is 24 million, and a
// picture past this limit is refused before anything is allocated for it.
inline constexpr qint64 kMaxPicturePixels = 250'000'000;

// The widest row that a decoded picture (3 bytes a pixel) can hold: a QImage row's byte count
// must fit an int. A bitmap header may claim 167 million x 1 within the pixel limit.
inline constexpr qint64 kMaxPictureWidth = (INT_MAX - 31) / 24;

// A stream whose data ends early, or whose scans make no sense, gets its missing pixels
// filled in; past this many pixels for each byte of picture data it holds (and past the floor
// below, which any stream may claim) that filling would be unbounded work for a few bytes, so
// such a stream is refused instead. A real photo cut short holds far more than a byte per 4096
// pixels. Only picture data counts (a JPEG stream's scans, a bitmap's run-length codes): a
// comment or other padding would otherwise buy a tiny file any size it likes.
inline constexpr qint64 kMaxFilledPixelsPerByte = 4096;
inline constexpr qint64 kFilledPixelsFloor = 4'000'000;

// The fewest bytes of picture data that may describe this many pixels.
[[nodiscard]] constexpr qint64 FewestDataBytesFor(qint64 pixels) {
  return pixels <= kFilledPixelsFloor
             ? 0
             : (pixels + kMaxFilledPixelsPerByte - 1) / kMaxFilledPixelsPerByte;
}

// The most memory a decoder may use beyond the picture it hands out: the JPEG library's own
// buffers (a progressive 24-million-pixel photo needs 72 MB of coefficients, 144 MB when its
// colours are not subsampled). A claim beyond it fails as damage does, before the memory is
// taken. A bitmap file is read in pieces, so it needs no such budget.
inline constexpr qint64 kMaxDecoderMemory = 192 * 1024 * 1024;

// A progressive stream with more scans than this is refused: every scan passes over every
// block, and encoders write about ten.
inline constexpr int kMaxJpegScans = 100;
