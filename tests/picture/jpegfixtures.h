#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

#include "base/exception.h"
// Pictures and streams made by the tests themselves, and the independent command-line codec
// (cjpeg/djpeg) run on them through pipes.

// A deterministic RGB picture: "gradient", "noise", "shapes" or "stripes".
[[nodiscard]] QImage MakePicture(const QString& kind, QSize size);

// The picture as a binary PPM (P6).
[[nodiscard]] QByteArray ToPpm(const QImage& picture);

// Runs program with args, feeding input on its standard input; returns its standard output.
// Records a test failure when it does not end with one of the accepted exit codes.
[[nodiscard]] QByteArray RunTool(const QString& program, const QStringList& args,
                                 const QByteArray& input, std::vector<int> acceptedExitCodes = {0});

// cjpeg's encoding of the picture with the given switches.
[[nodiscard]] QByteArray Cjpeg(const QImage& picture, const QStringList& switches);

// djpeg -dct float's decoding of a stream with any further switches, as RGB (warnings about
// damaged data allowed).
[[nodiscard]] QImage DjpegFloat(const QByteArray& stream, const QStringList& switches = {});

// Offsets of every FF xx marker with the given second byte (exact for markers after the
// header too, since the entropy-coded data stuffs each FF data byte).
[[nodiscard]] std::vector<qsizetype> MarkerOffsets(const QByteArray& stream, unsigned char marker);

// A stream of the kind that cjpeg makes with the given switches, from a picture of uneven
// size (partial blocks and MCUs at the right and bottom edges).
struct StreamKind {
  const char* name;
  QStringList switches;
  bool cutAfterSecondScan = false;  // a progressive stream with its later scans missing
};

[[nodiscard]] std::vector<StreamKind> StreamKinds();
[[nodiscard]] StreamKind StreamKindNamed(const char* name);
void PrintTo(const StreamKind& kind, std::ostream* out);
[[nodiscard]] QByteArray MakeStream(const StreamKind& kind);

// A stream of the given kind whose frame header (marker sofMarker) claims width x height.
[[nodiscard]] QByteArray ClaimingSize(const char* kind, unsigned char sofMarker, int width,
                                      int height);

// The stream with a comment segment of commentBytes (at most 65533) after its start-of-image
// marker: padding that holds no picture data.
[[nodiscard]] QByteArray WithComment(QByteArray stream, int commentBytes = 60 * 1024);

// "JPEG error #code", the text the user sees.
[[nodiscard]] QString JpegErrorText(int code);
