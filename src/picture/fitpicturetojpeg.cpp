#include "fitpicturetojpeg.h"

#include <QColor>
#include <QImage>

#include "bitmapreader.h"
#include "fitrectangle.h"
#include "jpegsampleddecode.h"
#include "nearestsampling.h"
#include "picturekind.h"

namespace {

// A JPEG source is decoded at full size, but only the pixels that the nearest-pixel draw into
// the rectangle takes are kept, so a large photo never sits in memory whole.
void DrawJpeg(TJPEGImage& source, QImage& box, int boxWidth, int boxHeight) {
  const QRect rect = FitRectangle(source.Width(), source.Height(), boxWidth, boxHeight);
  if (rect.isEmpty()) return;
  // An image that holds only what it loaded hands those bytes back unchanged.
  const QImage sampled = DecodeJpegSampled(source.SaveToBytes(), rect.width(), rect.height());
  DrawNearest(box, rect, sampled);
}

void DrawBitmap(const QString& fileName, QImage& box, int boxWidth, int boxHeight) {
  const QImage source = ReadBitmapFile(fileName);
  const QRect rect = FitRectangle(source.width(), source.height(), boxWidth, boxHeight);
  if (!rect.isEmpty()) DrawNearest(box, rect, source);
}

}  // namespace

TJPEGImage FitPictureToJpeg(const QString& fileName, int boxWidth, int boxHeight, int quality) {
  TJPEGImage result;
  const TPictureKind kind = PictureKindOf(fileName);
  if (kind == TPictureKind::None) return result;

  QImage box(boxWidth, boxHeight, QImage::Format_RGB888);
  box.fill(Qt::white);
  if (kind == TPictureKind::Jpeg) {
    result.LoadFromFile(fileName);
    DrawJpeg(result, box, boxWidth, boxHeight);
  } else {
    DrawBitmap(fileName, box, boxWidth, boxHeight);
  }
  result.SetCompressionQuality(quality);
  result.Assign(box);
  return result;
}
