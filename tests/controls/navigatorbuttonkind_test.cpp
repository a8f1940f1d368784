/*
 * Checks the rules for enabling navigator buttons as a plain function, without a window or a
 * database. Each row gives the table's active flag, state, bof, eof and modifiable flag with the
 * buttons expected, which the test turns into a bit set and compares whole, so a button enabled
 * too many fails as well as one missing.
 */
#include "controls/navigatorbuttonkind.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum NavigatorButtonKind;
using enum DataSetState;

struct EnablingRow {
  std::string name;
  bool active;
  DataSetState state;
  bool bof;
  bool eof;
  bool modifiable;
  std::vector<NavigatorButtonKind> enabled;
};

void PrintTo(const EnablingRow& row, std::ostream* out) { *out << row.name; }

class EnabledNavigatorButtonsTest : public ::testing::TestWithParam<EnablingRow> {};

TEST_P(EnabledNavigatorButtonsTest, FollowsTableStateAndFlags) {
  const EnablingRow& row = GetParam();
  NavigatorButtonSet expected;
  for (NavigatorButtonKind button : row.enabled) expected.set(static_cast<std::size_t>(button));
  EXPECT_EQ(EnabledNavigatorButtons(row.active, row.state, row.bof, row.eof, row.modifiable),
            expected);
}

// Edit is left out because the table is already being edited; Post and Cancel take its place.
const std::vector<NavigatorButtonKind> kEditingButtons = {
    nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh};

// A closed table enables nothing, even with bof and eof left set. The backward moves depend on bof
// and the forward ones on eof; both set together mean an empty table, which also rules out Delete.
// A read-only table keeps only its moves, losing Refresh too, and even dsEdit brings it no Post or
// Cancel.
const EnablingRow kEnabledNavigatorButtonsRows[] = {
    {"closed", false, dsInactive, false, false, true, {}},
    {"closed_with_stale_flags", false, dsInactive, true, true, true, {}},
    {"empty_table", true, dsBrowse, true, true, true, {nbInsert, nbEdit, nbRefresh}},
    {"empty_table_read_only", true, dsBrowse, true, true, false, {}},
    {"first_record",
     true,
     dsBrowse,
     true,
     false,
     true,
     {nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}},
    {"last_record",
     true,
     dsBrowse,
     false,
     true,
     true,
     {nbFirst, nbPrior, nbInsert, nbDelete, nbEdit, nbRefresh}},
    {"middle_record",
     true,
     dsBrowse,
     false,
     false,
     true,
     {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}},
    {"middle_record_read_only",
     true,
     dsBrowse,
     false,
     false,
     false,
     {nbFirst, nbPrior, nbNext, nbLast}},
    {"editing", true, dsEdit, false, false, true, kEditingButtons},
    {"inserting", true, dsInsert, false, false, true, kEditingButtons},
    {"inserting_into_empty_table",
     true,
     dsInsert,
     true,
     true,
     true,
     {nbInsert, nbPost, nbCancel, nbRefresh}},
    {"editing_read_only", true, dsEdit, true, false, false, {nbNext, nbLast}},
};

INSTANTIATE_TEST_SUITE_P(Rows, EnabledNavigatorButtonsTest,
                         ::testing::ValuesIn(kEnabledNavigatorButtonsRows), RowName());

}  // namespace
