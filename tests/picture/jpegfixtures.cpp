/*
 * Makes the test pictures and JPEG streams and runs the command-line codec on them. A picture is
 * painted by kind, turned into a PPM and piped through cjpeg; MarkerOffsets then finds places in
 * the stream where it can be cut or its header rewritten. Going the other way, DjpegFloat pipes a
 * stream through djpeg and reads back an image. Problems with a tool are recorded as test failures
 * without stopping the test, so callers may receive empty results.
 */
#include "jpegfixtures.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

namespace {

void FillNoise(QImage& picture) {
  // The seed is fixed and the standard defines this generator's sequence, so the noise is the same
  // on each run and platform.
  std::mt19937 random(20261222);
  for (int y = 0; y < picture.height(); ++y) {
    uchar* row = picture.scanLine(y);
    // Stops at three bytes per pixel because QImage pads rows to a multiple of four: at width 203
    // a row has 609 bytes of pixels in 612.
    for (int i = 0; i < picture.width() * 3; ++i) row[i] = static_cast<uchar>(random());
  }
}

void FillGradient(QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.setPixel(x, y,
                       qRgb(x * 255 / picture.width(), y * 255 / picture.height(),
                            (x + y) * 127 / (picture.width() + picture.height())));
    }
  }
}

void PaintShapes(QImage& picture) {
  // A new QImage has undefined contents, so the background must be filled for the picture to be
  // repeatable.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 30, 40));
  painter.drawEllipse(QRect(20, 30, picture.width() / 2, picture.height() / 3));
  painter.setBrush(QColor(20, 160, 90));
  painter.drawRect(QRect(picture.width() / 3, picture.height() / 2, picture.width() / 2, 60));
  painter.setPen(QPen(QColor(10, 20, 200), 3));
  painter.drawLine(0, picture.height() - 1, picture.width() - 1, 0);
}

void PaintStripes(QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // Cells 3 wide and 5 high alternate between the two colours, so their edges fall at changing
      // places within the 8x8 blocks.
      picture.setPixel(x, y, ((x / 3 + y / 5) % 2) != 0 ? qRgb(250, 240, 10) : qRgb(5, 0, 90));
    }
  }
}

}  // namespace

QImage MakePicture(const QString& kind, QSize size) {
  QImage picture(size, QImage::Format_RGB888);
  if (kind == QLatin1String("noise")) {
    FillNoise(picture);
  } else if (kind == QLatin1String("gradient")) {
    FillGradient(picture);
  } else if (kind == QLatin1String("shapes")) {
    PaintShapes(picture);
  } else {
    // Any kind not named above ends up here, including a misspelt one.
    PaintStripes(picture);
  }
  return picture;
}

QByteArray ToPpm(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
  for (int y = 0; y < rgb.height(); ++y) {
    // Rows are copied one at a time because a PPM has no padding between them, unlike the image in
    // memory.
    ppm.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
  }
  return ppm;
}

QByteArray RunTool(const QString& program, const QStringList& args, const QByteArray& input,
                   std::vector<int> acceptedExitCodes) {
  QProcess process;
  process.start(program, args);
  EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
  process.write(input);
  // Signals the end of input. A tool that reads its standard input to the end would otherwise wait
  // until the timeout below.
  process.closeWriteChannel();
  // Waits up to 60 seconds. Output arriving meanwhile is buffered by QProcess and read at the end.
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  const bool accepted = std::find(acceptedExitCodes.begin(), acceptedExitCodes.end(),
                                  process.exitCode()) != acceptedExitCodes.end();
  EXPECT_TRUE(accepted) << program.toStdString() << " exited with " << process.exitCode() << ": "
                        << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

QByteArray Cjpeg(const QImage& picture, const QStringList& switches) {
  return RunTool(QStringLiteral("cjpeg"), switches, ToPpm(picture));
}

QImage DjpegFloat(const QByteArray& stream, const QStringList& switches) {
  const QStringList args = QStringList{QStringLiteral("-dct"), QStringLiteral("float")} + switches;
  // djpeg exits with 2 when it decoded the data but gave warnings, as it does for streams with
  // missing scans.
  const QByteArray ppm = RunTool(QStringLiteral("djpeg"), args, stream, {0, 2});
  // Grayscale output arrives as a PGM, so it is converted to give callers the same three-byte
  // pixels in both cases.
  return QImage::fromData(ppm).convertToFormat(QImage::Format_RGB888);
}

// Returns the offsets in ascending order, or an empty list if the marker is absent; callers index
// with at(), which then throws.
std::vector<qsizetype> MarkerOffsets(const QByteArray& stream, unsigned char marker) {
  std::vector<qsizetype> offsets;
  for (qsizetype i = 0; i + 1 < stream.size(); ++i) {
    if (static_cast<uchar>(stream[i]) == 0xFF && static_cast<uchar>(stream[i + 1]) == marker) {
      offsets.push_back(i);
    }
  }
  return offsets;
}

std::vector<StreamKind> StreamKinds() {
  return {
      {"baseline_420", {"-quality", "85"}},
      {"baseline_444", {"-sample", "1x1"}},
      {"baseline_422", {"-sample", "2x1"}},
      {"progressive", {"-progressive"}},
      {"progressive_missing_scans", {"-progressive"}, true},
      {"arithmetic", {"-arithmetic"}},
      {"grayscale", {"-grayscale"}},
  };
}

StreamKind StreamKindNamed(const char* name) {
  for (const StreamKind& kind : StreamKinds()) {
    // The view makes this compare characters, where two const char pointers would compare
    // addresses.
    if (std::string_view(kind.name) == name) return kind;
  }
  ADD_FAILURE() << "no stream kind " << name;
  return {};
}

void PrintTo(const StreamKind& kind, std::ostream* out) { *out << kind.name; }

QByteArray MakeStream(const StreamKind& kind) {
  QImage picture = MakePicture(QStringLiteral("shapes"), {203, 157});
  // Noise in one band gives every block high frequencies, which smoothing and upsampling touch.
  const QImage noise = MakePicture(QStringLiteral("noise"), {203, 40});
  for (int y = 0; y < noise.height(); ++y) {
    // The noise replaces rows 100 to 139 of the 157. Both pictures are RGB888 and 203 wide, so
    // whole rows can be copied as bytes.
    std::copy_n(noise.constScanLine(y), noise.width() * 3, picture.scanLine(100 + y));
  }
  QByteArray stream = Cjpeg(picture, kind.switches);
  if (kind.cutAfterSecondScan) {
    const std::vector<qsizetype> scans = MarkerOffsets(stream, 0xDA);
    // Cuts at the third scan marker, which leaves two whole scans and no end-of-image marker.
    stream.truncate(scans.at(2));
  }
  return stream;
}

QByteArray ClaimingSize(const char* kind, unsigned char sofMarker, int width, int height) {
  QByteArray stream = MakeStream(StreamKindNamed(kind));
  const qsizetype sof = MarkerOffsets(stream, sofMarker).at(0);
  // JPEG stores height before width, high byte first: 15000 is 0x3A98 and becomes 3A 98. The scan
  // data stays that of the 203 by 157 picture.
  const char size[] = {static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                       static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
  stream.replace(sof + 5, 4, QByteArray(size, 4));
  return stream;
}

QByteArray WithComment(QByteArray stream, int commentBytes) {
  QByteArray comment("\xFF\xFE", 2);
  // The segment's length includes its own two bytes: the default 61440 bytes are stored as 61442,
  // or F0 02. A comment above 65533 bytes would not fit the field.
  comment.append(static_cast<char>(((commentBytes + 2) >> 8) & 0xFF));
  comment.append(static_cast<char>((commentBytes + 2) & 0xFF));
  comment.append(commentBytes, 'x');
  // Offset 2 is just after the start-of-image marker, which must stay first.
  return stream.insert(2, comment);
}

QString JpegErrorText(int code) { return QStringLiteral("JPEG error #%1").arg(code); }
