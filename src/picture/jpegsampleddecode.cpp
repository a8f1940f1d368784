/*
 * Scales a JPEG while decoding it, in one forward pass that holds at most one source row besides
 * the result. The source rows and columns to keep are worked out first; unwanted rows are skipped
 * and the chosen pixels copied.
 */
#include "picture/jpegsampleddecode.h"

#include <algorithm>
#include <vector>

#include "picture/jpegdecompressor.h"
#include "picture/nearestsampling.h"

QImage DecodeJpegSampled(const QByteArray& bytes, int width, int height) {
  JpegDecompressor decompressor(bytes);
  return DecodeJpegSampled(decompressor, width, height);
}

QImage DecodeJpegSampled(JpegDecompressor& decompressor, int width, int height,
                         int scaleDenominator) {
  QImage result(std::max(width, 0), std::max(height, 0), QImage::Format_RGB888);
  decompressor.Start(scaleDenominator);
  const int sourceWidth = decompressor.OutputWidth();
  const std::vector<int> columns = NearestSourceIndices(result.width(), sourceWidth);
  const std::vector<int> rows = NearestSourceIndices(result.height(), decompressor.OutputHeight());
  // Rows as wide as the result (a preview kept at its decode's size) go straight into it.
  const bool wholeRows = result.width() == sourceWidth;
  std::vector<unsigned char> scanline(wholeRows ? 0 : static_cast<std::size_t>(sourceWidth) * 3);

  int nextSourceRow = 0;  // the row the decompressor hands out next
  const int resultWidth = result.width();
  for (int y = 0; y < result.height(); ++y) {
    unsigned char* out = result.scanLine(y);
    // When enlarging, neighbouring rows share a source row, which the decompressor has already
    // passed; 2 rows drawn as 4 take 0, 0, 1, 1.
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::copy_n(result.constScanLine(y - 1), resultWidth * 3, out);
      continue;
    }
    // Never negative, as the indices never decrease: 4 rows drawn as 2 take rows 1 and 3, skipping
    // one before each.
    decompressor.SkipRows(rows[y] - nextSourceRow);
    decompressor.ReadRow(wholeRows ? out : scanline.data());
    nextSourceRow = rows[y] + 1;
    if (wholeRows) continue;
    for (int x = 0; x < resultWidth; ++x) {
      std::copy_n(&scanline[static_cast<std::size_t>(columns[x]) * 3], 3, out + 3 * x);
    }
  }
  decompressor.Finish();
  return result;
}
