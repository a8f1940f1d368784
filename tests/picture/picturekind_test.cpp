/*
 * Checks that the kind of a picture is decided by the text after the last dot of its file name,
 * ignoring case, with None for whatever is not a known extension.
 */
#include "picture/picturekind.h"
#include "qtprinters.h"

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

// A dot counts only behind the last slash, backslash or colon, so old.pics in a folder name gives
// no extension. The match is exact apart from case: jpe is not accepted, nor is jpg followed by a
// blank. A name that is nothing but .jpg still counts as having the extension.
const KindRow kPictureKindOfNameRows[] = {
    {"MixedCaseJpg", "photo.JpG", PictureKind::Jpeg},
    {"LowerJpeg", "photo.jpeg", PictureKind::Jpeg},
    {"UpperBmp", "scan.BMP", PictureKind::Bitmap},
    {"TwoDots", "a.b.jpg", PictureKind::Jpeg},
    {"InFolders", "/home/x.y/pics/scan.bmp", PictureKind::Bitmap},
    {"Png", "photo.png", PictureKind::None},
    {"Jpe", "photo.jpe", PictureKind::None},
    {"NoDot", "readme", PictureKind::None},
    {"EndsInDot", "name.", PictureKind::None},
    {"DotInBackslashFolder", "C:\\old.pics\\scan", PictureKind::None},
    {"DotInSlashFolder", "/old.pics/scan", PictureKind::None},
    {"DotBeforeColon", "old.jpg:stream", PictureKind::None},
    {"ExtensionOnly", ".jpg", PictureKind::Jpeg},
    {"TrailingBlank", "photo.jpg ", PictureKind::None},
};

INSTANTIATE_TEST_SUITE_P(Names, PictureKindOfName, ::testing::ValuesIn(kPictureKindOfNameRows),
                         RowName());

}  // namespace
