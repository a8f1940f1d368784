#include "fitbitmaptojpeg.h"

#include <QColor>
#include <QPainter>

#include "fitrectangle.h"
#include "nearestsampling.h"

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

// Draws source into box, scaled with its proportions kept to fit the box and centred; box
// pixels outside the fitted rectangle stay as they are. Raises "Floating point division by
// zero" for a source of no pixels.
void DrawFittedBitmap(QImage& box, const QImage& source) {
  const QRect rect = FitRectangle(source.width(), source.height(), box.width(), box.height());
  if (!rect.isEmpty()) DrawNearest(box, rect, source);
}

}  // namespace

TJPEGImage FitBitmapToJpeg(const QImage& source, int boxWidth, int boxHeight, int quality) {
  QImage box(boxWidth, boxHeight, QImage::Format_RGB888);
  box.fill(Qt::white);
  DrawFittedBitmap(box, OnWhite(source));
  TJPEGImage result;
  result.SetCompressionQuality(quality);
  result.Assign(box);
  return result;
}
