/*
 * Checks the two ways an error message is turned into shown text: the error box's period rule and
 * the longer startup failure text. Both use the same row type, but their rules differ, so each has
 * its own table.
 */
#include "app/errortext.h"

#include <gtest/gtest.h>

#include "qtprinters.h"

namespace {

struct TextCase {
  const char* name;
  QString message;
  QString shown;
};

void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

class ErrorBoxTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, AppliesThePeriodRule) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

const QString kCjk = QString::fromUtf8("載入相片");
// This last character takes two UTF-16 units in a QString, so code that looks at the final QChar
// sees half of it; the period is still expected.
const QString kEmoji = QString::fromUtf8("picture \xF0\x9F\x93\xB7");

// The rows fit one boundary in character order: endings up to "." (0x2E), such as space, "!", ")"
// and "-", get no period, while "/" (0x2F) and later ones, such as digits, ":" and letters, do.
const TextCase kErrorBoxTextRows[] = {
    {"EndsInLetter", "Table not found", "Table not found."},
    {"EndsInDigit", "JPEG error #53", "JPEG error #53."},
    {"EndsInColon", "Reason:", "Reason:."},
    {"EndsInQuestionMark", "Delete record?", "Delete record?."},
    {"EndsInSlash", "path/", "path/."},
    {"EndsInPeriod", "Cannot open file.", "Cannot open file."},
    {"EndsInExclamationMark", "Stop!", "Stop!"},
    {"EndsInClosingParenthesis", "Unknown extension (.gif)", "Unknown extension (.gif)"},
    {"EndsInComma", "a,", "a,"},
    {"EndsInHyphen", "a-", "a-"},
    {"EndsInSpace", "trailing ", "trailing "},
    {"EndsInLineBreak", "two\nlines\n", "two\nlines\n"},
    {"Empty", "", ""},
    {"DoubleByteLastChar", kCjk, kCjk + "."},
    {"AccentedLastChar", QString::fromUtf8("café"), QString::fromUtf8("café.")},
    {"CharacterOutsideTheBasicPlane", kEmoji, kEmoji + "."},
};

INSTANTIATE_TEST_SUITE_P(Rows, ErrorBoxTextTest, ::testing::ValuesIn(kErrorBoxTextRows), RowName());

class StartupFailureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StartupFailureTextTest, NamesKindModuleAndAddressThenTheMessage) {
  // The address is padded to eight upper-case hex digits, so 0x1A2B reads 00001A2B. An empty
  // message still leaves its line break.
  EXPECT_EQ(StartupFailureText("EOleError", "pixhold", 0x1A2B, GetParam().message),
            "Exception EOleError in module pixhold at 00001A2B.\n" + GetParam().shown + "\n");
}

const TextCase kStartupFailureTextRows[] = {
    {"MissingDriverManager",
     "Error creating object.  Please verify that the Microsoft Data Access "
     "Components 2.1 (or later) have been properly installed",
     "Error creating object.  Please verify that the Microsoft Data Access "
     "Components 2.1 (or later) have been properly installed."},
    {"EndsInPeriod", "Out of memory.", "Out of memory."},
    // Unlike the error box, only a final "." spares the period here.
    {"EndsInExclamationMark", "Stop!", "Stop!."},
    {"PercentSignsStayAsTheyAre", "100% %1 %s", "100% %1 %s."},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, StartupFailureTextTest, ::testing::ValuesIn(kStartupFailureTextRows),
                         RowName());

}  // namespace
