#pragma once

#include "dataset/sql/storedrow.h"

// What a new connection reads of a write whose connection was lost on the way: the row shows
// the write (stored, with the row as stored), shows it did not happen (not stored), or tells
// neither (someone else changed it meanwhile, or the row cannot be found again).
struct LostWrite {
  enum class Outcome { Stored, NotStored, Unknown };
  Outcome outcome = Outcome::Unknown;
  StoredRow row;
};
