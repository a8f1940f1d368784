#include "picturekind.h"

#include <gtest/gtest.h>

namespace {

struct KindRow {
  const char* name;
  const char* fileName;
  TPictureKind kind;
};

void PrintTo(const KindRow& row, std::ostream* out) { *out << row.name; }

class PictureKindOfName : public ::testing::TestWithParam<KindRow> {};

TEST_P(PictureKindOfName, FollowsTheLastExtension) {
  EXPECT_EQ(PictureKindOf(QString::fromUtf8(GetParam().fileName)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PictureKindOfName,
    ::testing::Values(KindRow{"MixedCaseJpg", "photo.JpG", TPictureKind::Jpeg},
                      KindRow{"LowerJpeg", "photo.jpeg", TPictureKind::Jpeg},
                      KindRow{"UpperBmp", "scan.BMP", TPictureKind::Bitmap},
                      KindRow{"TwoDots", "a.b.jpg", TPictureKind::Jpeg},
                      KindRow{"InFolders", "/home/x.y/pics/scan.bmp", TPictureKind::Bitmap},
                      KindRow{"Png", "photo.png", TPictureKind::None},
                      KindRow{"Jpe", "photo.jpe", TPictureKind::None},
                      KindRow{"NoDot", "readme", TPictureKind::None},
                      KindRow{"EndsInDot", "name.", TPictureKind::None},
                      KindRow{"DotInBackslashFolder", "C:\\old.pics\\scan", TPictureKind::None},
                      KindRow{"DotInSlashFolder", "/old.pics/scan", TPictureKind::None},
                      KindRow{"DotBeforeColon", "old.jpg:stream", TPictureKind::None},
                      KindRow{"ExtensionOnly", ".jpg", TPictureKind::Jpeg},
                      KindRow{"TrailingBlank", "photo.jpg ", TPictureKind::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
