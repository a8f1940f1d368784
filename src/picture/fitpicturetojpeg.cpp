#include "picture/fitpicturetojpeg.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <optional>

#include "base/fileerrors.h"
#include "picture/bitmapreader.h"
#include "picture/fitrectangle.h"
#include "picture/jpegdecompressor.h"
#include "picture/jpegsampleddecode.h"
#include "picture/nearestsampling.h"
#include "picture/picturekind.h"
#include "picture/regularfile.h"

namespace {

// A JPEG source is decoded at full size, but only the pixels that the nearest-pixel draw into
// the rectangle takes are kept, and the file is read in chunks as decoding goes on, so neither
// a large photo nor its file sits in memory whole.
void DrawJpeg(const QString& fileName, QImage& box, int boxWidth, int boxHeight,
              bool refuseDamaged) {
  QFile file;
  OpenRegularFile(file, fileName);
  // An empty file is a picture of no pixels, as an image loaded from it is.
  std::optional<JpegDecompressor> decompressor;
  if (!file.peek(1).isEmpty()) {
    decompressor.emplace(file);
    if (refuseDamaged) decompressor->RefuseMissingData();
  } else if (file.error() != QFileDevice::NoError) {
    throw EReadError();
  }
  const QRect rect = FitRectangle(decompressor ? decompressor->Width() : 0,
                                  decompressor ? decompressor->Height() : 0, boxWidth, boxHeight);
  if (rect.isEmpty()) return;
  DrawNearest(box, rect, DecodeJpegSampled(*decompressor, rect.width(), rect.height()));
}

// A bitmap source is read only as far as the draw into the rectangle takes it, so memory does
// not grow with the picture.
void DrawBitmap(const QString& fileName, QImage& box) {
  QFile file;
  OpenRegularFile(file, fileName);
  BitmapReader reader(file);
  const QRect rect = FitRectangle(reader.Width(), reader.Height(), box.width(), box.height());
  // Run-length codes are decoded even when nothing is drawn: damage still raises.
  DrawNearest(box, rect, reader.ReadSampled(rect.width(), rect.height()));
}

}  // namespace

TJPEGImage FitPictureToJpeg(const QString& fileName, int boxWidth, int boxHeight, int quality,
                            bool refuseDamaged) {
  TJPEGImage result;
  const PictureKind kind = PictureKindOf(fileName);
  if (kind == PictureKind::None) return result;

  QImage box(boxWidth, boxHeight, QImage::Format_RGB888);
  box.fill(Qt::white);
  if (kind == PictureKind::Jpeg) {
    DrawJpeg(fileName, box, boxWidth, boxHeight, refuseDamaged);
  } else {
    DrawBitmap(fileName, box);
  }
  result.SetCompressionQuality(quality);
  result.Assign(box);
  return result;
}
