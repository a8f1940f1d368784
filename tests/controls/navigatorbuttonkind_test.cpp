#include "navigatorbuttonkind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum TNavigateBtn;
using enum TDataSetState;

struct EnablingRow {
  std::string name;
  bool active;
  TDataSetState state;
  bool bof;
  bool eof;
  bool modifiable;
  std::vector<TNavigateBtn> enabled;
};

void PrintTo(const EnablingRow& row, std::ostream* out) { *out << row.name; }

class EnabledNavigateButtonsTest : public ::testing::TestWithParam<EnablingRow> {};

TEST_P(EnabledNavigateButtonsTest, FollowsTableStateAndFlags) {
  const EnablingRow& row = GetParam();
  TNavigateButtonSet expected;
  for (TNavigateBtn button : row.enabled) expected.set(static_cast<std::size_t>(button));
  EXPECT_EQ(EnabledNavigateButtons(row.active, row.state, row.bof, row.eof, row.modifiable),
            expected);
}

const std::vector<TNavigateBtn> kEditingButtons = {nbFirst,  nbPrior, nbNext,   nbLast,   nbInsert,
                                                   nbDelete, nbPost,  nbCancel, nbRefresh};

INSTANTIATE_TEST_SUITE_P(
    Rows, EnabledNavigateButtonsTest,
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
