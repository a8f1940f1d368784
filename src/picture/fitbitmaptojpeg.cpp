#include "picture/fitbitmaptojpeg.h"

#include <QColor>
#include <QPainter>

#include "picture/fitrectangle.h"
#include "picture/nearestsampling.h"

namespace {

// Sampling copies whole pixels and drops alpha, so a picture that has any is first laid on
// white, at its own size.
QImage OnWhite(const QImage& source) {
  if (!source.hasAlphaChannel()) return source;
  QImage flat(source.size(), QImage::Format_RGB888);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, source);
  return flat;
}

// The pixels of source that a rect of this size samples, in source's own format: a picture
// that must be converted (or laid on white) then costs only what is drawn of it, not a second
// copy at its full size. Conversion and laying on white work pixel by pixel, so doing them
// after sampling gives the same pixels. Formats of less than a byte a pixel keep the whole path.
QImage Sampled(const QImage& source, const QSize& size) {
  if (source.depth() % 8 != 0) return source;
  QImage sampled(size, source.format());
  sampled.setColorTable(source.colorTable());
  DrawNearest(sampled, sampled.rect(), source);
  return sampled;
}

// Draws source into box on white, scaled with its proportions kept to fit the box and centred;
// box pixels outside the fitted rectangle stay as they are. Raises "Floating point division by
// zero" for a source of no pixels.
void DrawFittedOnWhite(QImage& box, const QImage& source) {
  const QRect rect = FitRectangle(source.width(), source.height(), box.width(), box.height());
  if (!rect.isEmpty()) DrawNearest(box, rect, OnWhite(Sampled(source, rect.size())));
}

}  // namespace

TJPEGImage FitBitmapToJpeg(const QImage& source, int boxWidth, int boxHeight, int quality) {
  QImage box(boxWidth, boxHeight, QImage::Format_RGB888);
  box.fill(Qt::white);
  DrawFittedOnWhite(box, source);
  TJPEGImage result;
  result.SetCompressionQuality(quality);
  result.Assign(box);
  return result;
}
