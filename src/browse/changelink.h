#pragma once

#include <functional>
#include <utility>

#include "dataset/datalink.h"

// A data link that runs one function whenever the table opens or closes, or its current record,
// flags or records change: for a window that only shows where the table stands.
class ChangeLink : public DataLink {
 public:
  explicit ChangeLink(std::function<void()> changed) : changed_(std::move(changed)) {}

  void ActiveChanged() override { changed_(); }
  void DataSetChanged() override { changed_(); }

 private:
  std::function<void()> changed_;
};
