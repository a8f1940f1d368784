// The decode budget: decodes of other kinds wait for room instead of running all at once, with
// real PNG files, and a picture larger than the whole budget still decodes, alone.
#include "picture/decodememory.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "picture/otherpicture.h"

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// Runs decode on each of the paths at once, each thread keeping what it decoded a while; the
// most decoded pictures alive at the same time.
template <class Decode>
int MostAliveAtOnce(const std::vector<QString>& paths, Decode decode) {
  std::atomic<int> alive = 0;
  std::atomic<int> most = 0;
  std::vector<std::thread> threads;
  for (const QString& path : paths) {
    threads.emplace_back([&, path] {
      const DecodedPicture decoded = decode(path);
      const int now = ++alive;
      int seen = most;
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      EXPECT_FALSE(decoded.picture.isNull());
      --alive;
    });
  }
  for (std::thread& thread : threads) thread.join();
  return most;
}

QString WritePng(const QDir& folder, const QString& name, int side, int seed) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(qRgb(10 * seed, 120, 200));
  const QString path = folder.filePath(name);
  EXPECT_TRUE(image.save(path, "PNG"));
  return path;
}

// The program's budget is fixed at its first use: this process's is 24 MB, room for one 2000 x
// 2000 picture (16 MB decoded) but not two.
TEST(PictureDecodeMemory, LargePngFilesDecodeOneAtATimeWithinTheBudget) {
  qputenv("PIXHOLD_DECODE_BUDGET_MB", "24");
  ASSERT_EQ(PictureDecodeMemory().Budget(), 24 * kMegabyte);
  const QTemporaryDir folder;
  std::vector<QString> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(WritePng(QDir(folder.path()), QStringLiteral("p%1.png").arg(i), 2000, i));
  }
  const auto read = [](const QString& path) { return ReadOtherPictureFile(path, "png"); };
  EXPECT_EQ(MostAliveAtOnce(paths, read), 1);
  EXPECT_LE(PictureDecodeMemory().MostHeld(), 24 * kMegabyte);
  EXPECT_GE(PictureDecodeMemory().MostHeld(), 2000 * 2000 * 4);

  // 3000 x 3000 is 36 MB decoded: more than the whole budget, decoded alone.
  const QString larger = WritePng(QDir(folder.path()), QStringLiteral("larger.png"), 3000, 5);
  const DecodedPicture decoded = ReadOtherPictureFile(larger, "png");
  EXPECT_EQ(decoded.picture.size(), QSize(3000, 3000));
  EXPECT_GE(PictureDecodeMemory().MostHeld(), 3000 * 3000 * 4);
}

// Takes that fit together run together; one larger than the budget waits for the rest to go,
// and the rest wait for it.
TEST(DecodeMemory, TakesWaitForRoomAndALargerOneRunsAlone) {
  DecodeMemory memory(10);
  DecodeMemory::Room first = memory.Take(4);
  DecodeMemory::Room second = memory.Take(4);
  std::atomic<bool> largeTaken = false;
  std::thread large([&] {
    const DecodeMemory::Room room = memory.Take(25);
    largeTaken = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(largeTaken);
  first = {};
  second = {};
  large.join();
  EXPECT_TRUE(largeTaken);
  EXPECT_EQ(memory.MostHeld(), 25);
  const DecodeMemory::Room after = memory.Take(10);
  EXPECT_EQ(memory.MostHeld(), 25);
}

}  // namespace
