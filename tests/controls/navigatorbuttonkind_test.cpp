#include "navigatorbuttonkind.h"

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

const std::vector<NavigatorButtonKind> kEditingButtons = {nbFirst,  nbPrior, nbNext,   nbLast,   nbInsert,
                                                   nbDelete, nbPost,  nbCancel, nbRefresh};

INSTANTIATE_TEST_SUITE_P(
    Rows, EnabledNavigatorButtonsTest,
    ::testing::Values(
        EnablingRow{"closed", false, dsInactive, false, false, true, {}},
        EnablingRow{"closed_with_stale_flags", false, dsInactive, true, true, true, {}},
        EnablingRow{"empty_table", true, dsBrowse, true, true, true, {nbInsert, nbEdit, nbRefresh}},
        EnablingRow{"empty_table_read_only", true, dsBrowse, true, true, false, {}},
        EnablingRow{"first_record",
                    true,
                    dsBrowse,
                    true,
                    false,
                    true,
                    {nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}},
        EnablingRow{"last_record",
                    true,
                    dsBrowse,
                    false,
                    true,
                    true,
                    {nbFirst, nbPrior, nbInsert, nbDelete, nbEdit, nbRefresh}},
        EnablingRow{"middle_record",
                    true,
                    dsBrowse,
                    false,
                    false,
                    true,
                    {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}},
        EnablingRow{"middle_record_read_only",
                    true,
                    dsBrowse,
                    false,
                    false,
                    false,
                    {nbFirst, nbPrior, nbNext, nbLast}},
        EnablingRow{"editing", true, dsEdit, false, false, true, kEditingButtons},
        EnablingRow{"inserting", true, dsInsert, false, false, true, kEditingButtons},
        EnablingRow{"inserting_into_empty_table",
                    true,
                    dsInsert,
                    true,
                    true,
                    true,
                    {nbInsert, nbPost, nbCancel, nbRefresh}},
        EnablingRow{"editing_read_only", true, dsEdit, true, false, false, {nbNext, nbLast}}),
    [](const ::testing::TestParamInfo<EnablingRow>& info) { return info.param.name; });

}  // namespace
