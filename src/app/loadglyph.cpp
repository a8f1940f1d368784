#include "app/loadglyph.h"

namespace {
#include "loadglyph.xpm"
}  // namespace

QImage LoadButtonGlyph() {
  QImage glyph(loadglyph_xpm);
  glyph = glyph.convertToFormat(QImage::Format_Indexed8);
  glyph.setColorCount(16);  // 4 bits per pixel: room for 16 colours, a few of them used
  return glyph;
}
