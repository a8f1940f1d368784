#include "picture/nearestsampling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Centre sampling: the destination pixel's centre, mapped into the source, falls inside the
// source pixel taken (a centre on a boundary takes the later pixel). Equal sizes map each
// index to itself; 64-bit arithmetic keeps the largest sizes exact.
int NearestSourceIndex(int destIndex, int destSize, int sourceSize) {
  const std::int64_t numerator = (2 * static_cast<std::int64_t>(destIndex) + 1) * sourceSize;
  return static_cast<int>(numerator / (2 * static_cast<std::int64_t>(destSize)));
}

std::vector<int> NearestSourceIndices(int destSize, int sourceSize) {
  std::vector<int> indices(static_cast<std::size_t>(std::max(destSize, 0)));
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = NearestSourceIndex(static_cast<int>(i), destSize, sourceSize);
  return indices;
}

void DrawNearest(QImage& target, const QRect& rect, const QImage& source) {
  const QRect visible = rect.intersected(target.rect());
  if (visible.isEmpty() || source.isNull()) return;
  // Pixels are copied as whole bytes, so the source first takes the target's format.
  const QImage pixels =
      source.format() == target.format() ? source : source.convertToFormat(target.format());
  const int bytesPerPixel = target.depth() / 8;
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    const uchar* sourceRow =
        pixels.constScanLine(NearestSourceIndex(y - rect.top(), rect.height(), pixels.height()));
    uchar* targetRow = target.scanLine(y);
    for (int x = visible.left(); x <= visible.right(); ++x) {
      const int sourceX = NearestSourceIndex(x - rect.left(), rect.width(), pixels.width());
      std::memcpy(targetRow + x * bytesPerPixel, sourceRow + sourceX * bytesPerPixel,
                  static_cast<std::size_t>(bytesPerPixel));
    }
  }
}
