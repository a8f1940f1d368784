/*
 * Runs program paths through ApplicationTitle, one table row per test, and compares the resulting
 * titles.
 */
#include "app/applicationtitle.h"

#include <gtest/gtest.h>

#include "qtprinters.h"

namespace {

struct TitleCase {
  const char* name;
  QString programPath;
  QString title;
};

// GoogleTest finds this by overload and prints the row's name instead of its raw bytes.
void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, CutsAtFirstDotAndLowersAllButTheFirstCharacter) {
  EXPECT_EQ(ApplicationTitle(GetParam().programPath), GetParam().title);
}

// "PixHold.bin.old" is cut to "PixHold" and then lowered after its first character to "Pixhold".
// In "/tmp/.hidden" nothing stands before the first dot of the name, so the title is empty.
const TitleCase kApplicationTitleRows[] = {
    {"MixedCaseWithExtension", "AbcDef.exe", "Abcdef"},
    {"ThisProgram", "/usr/local/bin/pixhold", "pixhold"},
    {"CutAtTheFirstDot", "PixHold.bin.old", "Pixhold"},
    {"AllUpperCase", "PIXHOLD", "Pixhold"},
    {"FirstCharacterKeptLowerCase", "aBC", "abc"},
    {"DotsInTheFolderDoNotCount", "/opt/v1.2/Viewer", "Viewer"},
    {"NonAsciiFirstCharacter", QString::fromUtf8("ÉCLAIR.x"), QString::fromUtf8("Éclair")},
    {"NameStartsWithDot", "/tmp/.hidden", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationTitleTest, ::testing::ValuesIn(kApplicationTitleRows),
                         RowName());

}  // namespace
