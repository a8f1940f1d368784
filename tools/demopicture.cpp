// pixhold-demo-picture 1|2 OUTPUT
// Draws one of the demo scenes (1 harbour, 2 orchard) as a bitmap file, loads it the
// way the load button does (fitted into 300 x 300 on white, quality 70) and writes the stored
// picture bytes to OUTPUT.
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

#include "base/exception.h"
#include "picture/fitpicturetojpeg.h"

namespace {

// Paints back to front, since later shapes cover earlier ones. A new QImage holds uninitialised
// pixels, so the two fills must cover it all: sky rows 0 to 239 and water rows 240 to 399.
QImage Harbour() {
  QImage image(640, 400, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 240);
  sky.setColorAt(0, QColor(40, 90, 170));
  sky.setColorAt(1, QColor(250, 190, 120));
  painter.fillRect(0, 0, 640, 240, sky);
  painter.fillRect(0, 240, 640, 160, QColor(20, 60, 110));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 230, 150));
  painter.drawEllipse(QPoint(470, 200), 45, 45);
  painter.setBrush(QColor(90, 40, 20));
  painter.drawPolygon(QPolygon({{180, 280}, {380, 280}, {350, 320}, {210, 320}}));
  painter.setBrush(Qt::white);
  painter.drawPolygon(QPolygon({{280, 120}, {280, 270}, {370, 270}}));
  return image;
}

QImage Orchard() {
  QImage image(360, 480, QImage::Format_RGB32);
  QPainter painter(&image);
  // Covers the whole uninitialised image before anything else is drawn.
  painter.fillRect(image.rect(), QColor(150, 200, 240));
  painter.fillRect(0, 330, 360, 150, QColor(90, 150, 60));
  painter.setPen(Qt::NoPen);
  for (int tree = 0; tree < 3; ++tree) {
    // Centres fall at 60, 180 and 300; with a crown radius of 55 the first tree spans 5 to 115 and
    // the second starts at 125, so crowns do not touch.
    const int x = 60 + tree * 120;
    painter.setBrush(QColor(110, 70, 30));
    painter.drawRect(x - 8, 250, 16, 110);
    painter.setBrush(QColor(40, 120 + tree * 20, 40));
    painter.drawEllipse(QPoint(x, 220), 55, 70);
    painter.setBrush(QColor(210, 30, 30));
    for (int apple = 0; apple < 5; ++apple) {
      // Apples zigzag across the crown: for the first tree x runs 30, 45, 60, 75, 90 while y
      // alternates between 190 and 230.
      painter.drawEllipse(QPoint(x - 30 + apple * 15, 190 + (apple % 2) * 40), 7, 7);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s 1|2 OUTPUT\n", argv[0]);
    // Status 2 marks wrong usage; failures while working return 1.
    return 2;
  }
  const QString scene = QString::fromLocal8Bit(argv[1]);
  const QImage image = scene == QLatin1String("1") ? Harbour() : Orchard();
  // Deletes the folder and the bitmap in it when main returns, so it must outlive the
  // FitPictureToJpeg call that loads the drawing.
  QTemporaryDir folder;
  const QString drawing = folder.filePath(QStringLiteral("scene.bmp"));
  // Checking the folder first means no save is attempted when it could not be created.
  if (!folder.isValid() || !image.save(drawing, "BMP")) {
    std::fprintf(stderr, "cannot write the scene's bitmap file\n");
    return 1;
  }
  try {
    const QByteArray bytes = FitPictureToJpeg(drawing, 300, 300, 70).SaveToBytes();
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
