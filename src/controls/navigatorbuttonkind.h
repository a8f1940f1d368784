#pragma once

#include <QString>

#include <array>
#include <bitset>

#include "datasetstate.h"

// The navigator's buttons, in their order from left to right.
enum class TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh,
};

inline constexpr int kNavigateButtonCount = 10;

inline constexpr std::array<TNavigateBtn, kNavigateButtonCount> kNavigateButtons = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,   TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete,  TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
    TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh,
};

// One bit per button, indexed by the button's position.
using TNavigateButtonSet = std::bitset<kNavigateButtonCount>;

// The hint text of a button; kept as its accessible name (the bar shows no tooltips).
[[nodiscard]] QString NavigateButtonHint(TNavigateBtn button);

// What the table allows from each button: the only rule that sets the buttons' enabled state.
[[nodiscard]] TNavigateButtonSet EnabledNavigateButtons(bool active, TDataSetState state, bool bof,
                                                        bool eof, bool modifiable);
