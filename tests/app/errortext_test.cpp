#include "errortext.h"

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
const QString kEmoji = QString::fromUtf8("picture \xF0\x9F\x93\xB7");

INSTANTIATE_TEST_SUITE_P(
    Rows, ErrorBoxTextTest,
    ::testing::Values(TextCase{"EndsInLetter", "Table not found", "Table not found."},
                      TextCase{"EndsInDigit", "JPEG error #53", "JPEG error #53."},
                      TextCase{"EndsInColon", "Reason:", "Reason:."},
                      TextCase{"EndsInQuestionMark", "Delete record?", "Delete record?."},
                      TextCase{"EndsInSlash", "path/", "path/."},
                      TextCase{"EndsInPeriod", "Cannot open file.", "Cannot open file."},
                      TextCase{"EndsInExclamationMark", "Stop!", "Stop!"},
                      TextCase{"EndsInClosingParenthesis", "Unknown extension (.gif)",
                               "Unknown extension (.gif)"},
                      TextCase{"EndsInComma", "a,", "a,"}, TextCase{"EndsInHyphen", "a-", "a-"},
                      TextCase{"EndsInSpace", "trailing ", "trailing "},
                      TextCase{"EndsInLineBreak", "two\nlines\n", "two\nlines\n"},
                      TextCase{"Empty", "", ""}, TextCase{"DoubleByteLastChar", kCjk, kCjk + "."},
                      TextCase{"AccentedLastChar", QString::fromUtf8("café"),
                               QString::fromUtf8("café.")},
                      TextCase{"CharacterOutsideTheBasicPlane", kEmoji, kEmoji + "."}),
    RowName());

class StartupFailureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StartupFailureTextTest, NamesKindModuleAndAddressThenTheMessage) {
  EXPECT_EQ(StartupFailureText("EOleError", "pixhold", 0x1A2B, GetParam().message),
            "Exception EOleError in module pixhold at 00001A2B.\n" + GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StartupFailureTextTest,
    ::testing::Values(
        TextCase{"MissingDriverManager",
                 "Error creating object.  Please verify that the Microsoft Data Access "
                 "Components 2.1 (or later) have been properly installed",
                 "Error creating object.  Please verify that the Microsoft Data Access "
                 "Components 2.1 (or later) have been properly installed."},
        TextCase{"EndsInPeriod", "Out of memory.", "Out of memory."},
        // Unlike the error box, only a final "." spares the period here.
        TextCase{"EndsInExclamationMark", "Stop!", "Stop!."},
        TextCase{"PercentSignsStayAsTheyAre", "100% %1 %s", "100% %1 %s."},
        TextCase{"Empty", "", ""}),
    RowName());

}  // namespace
