#pragma once

#include <QString>

#include <array>
#include <bitset>

#include "dataset/datasetstate.h"

// The navigator's buttons, in their order from left to right.
enum class NavigatorButtonKind {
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

inline constexpr int kNavigatorButtonCount = 10;

inline constexpr std::array<NavigatorButtonKind, kNavigatorButtonCount> kNavigatorButtonKinds = {
    NavigatorButtonKind::nbFirst,   NavigatorButtonKind::nbPrior,  NavigatorButtonKind::nbNext,
    NavigatorButtonKind::nbLast,    NavigatorButtonKind::nbInsert, NavigatorButtonKind::nbDelete,
    NavigatorButtonKind::nbEdit,    NavigatorButtonKind::nbPost,   NavigatorButtonKind::nbCancel,
    NavigatorButtonKind::nbRefresh,
};

// One bit per button, indexed by the button's position.
using NavigatorButtonSet = std::bitset<kNavigatorButtonCount>;

// The hint text of a button; kept as its accessible name (the bar shows no tooltips).
[[nodiscard]] QString NavigatorButtonHint(NavigatorButtonKind button);

// What the table allows from each button: the only rule that sets the buttons' enabled state.
[[nodiscard]] NavigatorButtonSet EnabledNavigatorButtons(bool active, DataSetState state, bool bof,
                                                         bool eof, bool modifiable);
