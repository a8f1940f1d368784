#include "picturekind.h"

#include <gtest/gtest.h>

namespace {

struct KindRow {
  const char* name;
  const char* fileName;
  PictureKind kind;
};

void PrintTo(const KindRow& row, std::ostream* out) { *out << row.name; }

class PictureKindOfName : public ::testing::TestWithParam<KindRow> {};

TEST_P(PictureKindOfName, FollowsTheLastExtension) {
  EXPECT_EQ(PictureKindOf(QString::fromUtf8(GetParam().fileName)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PictureKindOfName,
    ::testing::Values(KindRow{"MixedCaseJpg", "photo.JpG", PictureKind::Jpeg},
                      KindRow{"LowerJpeg", "photo.jpeg", PictureKind::Jpeg},
                      KindRow{"UpperBmp", "scan.BMP", PictureKind::Bitmap},
                      KindRow{"TwoDots", "a.b.jpg", PictureKind::Jpeg},
                      KindRow{"InFolders", "/home/x.y/pics/scan.bmp", PictureKind::Bitmap},
                      KindRow{"Png", "photo.png", PictureKind::None},
                      KindRow{"Jpe", "photo.jpe", PictureKind::None},
                      KindRow{"NoDot", "readme", PictureKind::None},
                      KindRow{"EndsInDot", "name.", PictureKind::None},
                      KindRow{"DotInBackslashFolder", "C:\\old.pics\\scan", PictureKind::None},
                      KindRow{"DotInSlashFolder", "/old.pics/scan", PictureKind::None},
                      KindRow{"DotBeforeColon", "old.jpg:stream", PictureKind::None},
                      KindRow{"ExtensionOnly", ".jpg", PictureKind::Jpeg},
                      KindRow{"TrailingBlank", "photo.jpg ", PictureKind::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
