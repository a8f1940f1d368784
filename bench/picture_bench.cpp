#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "benchinputs.h"
#include "picture/fitpicturetojpeg.h"
#include "picture/jpegimage.h"
#include "testphoto.h"

namespace {

constexpr int kBox = 300;
constexpr int kStoredQuality = 70;

// Loading a file through the picture fitting into the 300x300 box, without the encode.
void FitJpeg(benchmark::State& state) {
  const QString path = BenchInputs::Instance().Jpeg(static_cast<int>(state.range(0)),
                                                    static_cast<int>(state.range(1)));
  for (auto _ : state) {
    TJPEGImage fitted = FitPictureToJpeg(path, kBox, kBox, kStoredQuality);
    benchmark::DoNotOptimize(fitted.Bitmap().constBits());
  }
}
BENCHMARK(FitJpeg)
    ->Args({640, 480})
    ->Args({6000, 4000})
    ->Args({12000, 8000})
    ->Unit(benchmark::kMillisecond);

void FitBitmap(benchmark::State& state) {
  const QString path = BenchInputs::Instance().Bitmap(6000, 4000);
  for (auto _ : state) {
    TJPEGImage fitted = FitPictureToJpeg(path, kBox, kBox, kStoredQuality);
    benchmark::DoNotOptimize(fitted.Bitmap().constBits());
  }
}
BENCHMARK(FitBitmap)->Unit(benchmark::kMillisecond);

// The stored form of a fitted box: a 300x300 bitmap encoded at quality 70.
void EncodeBox(benchmark::State& state) {
  const QImage box = MakeTestPhoto(kBox, kBox);
  for (auto _ : state) {
    TJPEGImage image;
    image.SetCompressionQuality(kStoredQuality);
    image.Assign(box);
    benchmark::DoNotOptimize(image.SaveToBytes().constData());
  }
}
BENCHMARK(EncodeBox)->Unit(benchmark::kMicrosecond);

// What showing a stored picture costs: decode of its bytes and the draw into the 300x300 area.
void DecodeAndDrawStored(benchmark::State& state) {
  const QByteArray stored = BenchInputs::Instance().StoredPicture();
  QImage area(kBox, kBox, QImage::Format_RGB32);
  for (auto _ : state) {
    TJPEGImage image;
    image.LoadFromBytes(stored);
    QPainter painter(&area);
    image.Draw(painter, area.rect());
    benchmark::DoNotOptimize(area.constBits());
  }
}
BENCHMARK(DecodeAndDrawStored)->Unit(benchmark::kMicrosecond);

}  // namespace
