#include "applicationtitle.h"

#include <gtest/gtest.h>

#include "qtprinters.h"

namespace {

struct TitleCase {
  const char* name;
  QString programPath;
  QString title;
};

void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, CutsAtFirstDotAndLowersAllButTheFirstCharacter) {
  EXPECT_EQ(ApplicationTitle(GetParam().programPath), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplicationTitleTest,
    ::testing::Values(TitleCase{"MixedCaseWithExtension", "AbcDef.exe", "Abcdef"},
                      TitleCase{"ThisProgram", "/usr/local/bin/pixhold", "pixhold"},
                      TitleCase{"CutAtTheFirstDot", "PixHold.bin.old", "Pixhold"},
                      TitleCase{"AllUpperCase", "PIXHOLD", "Pixhold"},
                      TitleCase{"FirstCharacterKeptLowerCase", "aBC", "abc"},
                      TitleCase{"DotsInTheFolderDoNotCount", "/opt/v1.2/Viewer", "Viewer"},
                      TitleCase{"NonAsciiFirstCharacter", QString::fromUtf8("ÉCLAIR.x"),
                                QString::fromUtf8("Éclair")},
                      TitleCase{"NameStartsWithDot", "/tmp/.hidden", ""}),
    RowName());

}  // namespace
