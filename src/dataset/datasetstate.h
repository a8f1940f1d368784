#pragma once

enum class DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The states in which field values may be written and Post and Cancel apply.
[[nodiscard]] constexpr bool IsEditing(DataSetState state) {
  return state == DataSetState::dsEdit || state == DataSetState::dsInsert;
}
