// Thumbnails decoded off the window's thread: sizes by libjpeg's DCT scaling, broken bytes,
// and requests dropped before they start.
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "base/workpool.h"
#include "browse/thumbnaildecoder.h"
#include "picture/jpegencode.h"
#include "picture/jpegerror.h"
#include "picture/thumbnailpicture.h"

namespace {

// A picture of one colour, so the tests can check any pixel; its green channel of 160 is what the
// size cases look for.
QByteArray Plain(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB888);
  picture.fill(QColor(30, 160, 30));
  return EncodeJpeg(picture, 90);
}

// A stored picture size, the side of the square to fit it into and the thumbnail size that must
// come out.
struct SizeCase {
  const char* name;
  int width;
  int height;
  int side;
  QSize expected;
};

// The longer edge is brought to the side and the other follows: 1200 x 300 at 150 gives 150 x
// 37.5, rounded to 38. A picture that already fits is not enlarged. For 4000 x 3000 an eighth is
// 500 x 375, still too large for 100, so a further scaling step has to reach 100 x 75.
const SizeCase kSizeCases[] = {
    {"StoredToHalf", 300, 300, 150, {150, 150}},
    {"StoredToQuarter", 300, 300, 75, {75, 75}},
    {"StoredBetweenScales", 300, 300, 100, {100, 100}},
    {"SmallStaysAsItIs", 60, 40, 100, {60, 40}},
    {"WideKeepsProportions", 1200, 300, 150, {150, 38}},
    {"LargePhotoAtAnEighthThenScaled", 4000, 3000, 100, {100, 75}},
};

class ThumbnailSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSize, FitsTheSideKeepingProportions) {
  const SizeCase& c = GetParam();
  const QImage thumbnail = DecodeThumbnail(Plain(c.width, c.height), c.side);
  EXPECT_EQ(thumbnail.size(), c.expected);
  EXPECT_NEAR(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2).green(), 160, 12);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailPicture, BytesThatAreNoJpegRaiseTheCodecsError) {
  EXPECT_THROW((void)DecodeThumbnail(QByteArray("BM not a jpeg"), 100), EJPEG);
  // Cut off after 200 bytes, the data begins as a real JPEG but ends early; that must raise the
  // error too and not give half a picture.
  EXPECT_THROW((void)DecodeThumbnail(Plain(300, 300).left(200), 100), EJPEG);
}

TEST(ThumbnailDecoder, GivesEveryResultBackAndANullImageForBrokenBytes) {
  ThumbnailDecoder decoder;
  // The spy is connected before the first request, so no result can be missed.
  QSignalSpy decoded(&decoder, &ThumbnailDecoder::Decoded);
  decoder.Request(1, Plain(300, 300), 75);
  decoder.Request(2, QByteArray("not a picture"), 75);
  EXPECT_TRUE(decoder.Awaits(1));
  QDeadlineTimer deadline(20000);
  while (decoded.size() < 2 && !deadline.hasExpired()) QTest::qWait(10);
  ASSERT_EQ(decoded.size(), 2);
  // Results may come back in either order, so they are matched by key and not by position.
  std::set<quint64> keys;
  for (const QList<QVariant>& result : decoded) {
    const quint64 key = result.at(0).value<quint64>();
    keys.insert(key);
    EXPECT_EQ(result.at(1).value<QImage>().isNull(), key == 2);
  }
  EXPECT_EQ(keys, (std::set<quint64>{1, 2}));
  EXPECT_FALSE(decoder.Awaits(1));
}

TEST(ThumbnailDecoder, DropsWhatHasNotStarted) {
  ThumbnailDecoder decoder;
  QSignalSpy decoded(&decoder, &ThumbnailDecoder::Decoded);
  // A large photo takes long enough to decode that most of the 40 requests are still queued when
  // the drop comes.
  const QByteArray photo = Plain(4000, 3000);
  constexpr quint64 kRequests = 40;
  for (quint64 key = 1; key <= kRequests; ++key) decoder.Request(key, photo, 100);
  // The predicate names what to keep: just the last key, 40.
  decoder.DropUnless([](quint64 key) { return key == kRequests; });
  // Key 39 is next to last in the queue, so it is expected not to have started and must stop being
  // awaited at once.
  EXPECT_FALSE(decoder.Awaits(kRequests - 1));
  // Whatever had started before the drop comes back too: its key is awaited until then.
  const auto awaitsAny = [&] {
    for (quint64 key = 1; key <= kRequests; ++key) {
      if (decoder.Awaits(key)) return true;
    }
    return false;
  };
  QDeadlineTimer deadline(20000);
  while (awaitsAny() && !deadline.hasExpired()) QTest::qWait(10);
  ASSERT_FALSE(awaitsAny());
  // At most one running on each thread of the work pool was past dropping, and the one kept.
  EXPECT_LE(decoded.size(), WorkPool().maxThreadCount() + 1);
  // The one kept comes back, in whatever order the threads finish.
  std::set<quint64> keys;
  for (const QList<QVariant>& signal : decoded) keys.insert(signal.at(0).value<quint64>());
  EXPECT_EQ(keys.count(kRequests), 1u);
}

}  // namespace
