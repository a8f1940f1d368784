#include "browse/foldednames.h"

#include <algorithm>
#include <exception>

#include "browse/namesearch.h"
#include "browse/recordplaces.h"
#include "dataset/adoquery.h"
#include "dataset/tablechange.h"

namespace {

// Names folded in one event of the window's thread: a fraction of a millisecond.
constexpr std::size_t kAheadSlice = 1000;

}  // namespace

FoldedNames::FoldedNames(TDataSource& source) {
  ahead_.setInterval(0);
  QObject::connect(&ahead_, &QTimer::timeout, [this] { FoldAhead(); });
  SetDataSource(&source);
}

const QString& FoldedNames::At(int index) {
  TADOQuery& table = *DataSet();
  std::optional<QString>& name = names_.at(std::size_t(index));
  if (!name) name = NameSearch::Folded(table.RecordValue(index, *NameField(table)).toString());
  return *name;
}

void FoldedNames::ActiveChanged() { Reset(); }

void FoldedNames::TableChanged(const TableChange& change) {
  const auto at = names_.begin() + change.at;
  switch (change.kind) {
    case TableChange::Kind::Scrolled:
      return;
    case TableChange::Kind::Inserted:
      names_.emplace(at);
      return;
    case TableChange::Kind::Removed:
      names_.erase(at);
      return;
    case TableChange::Kind::Changed:
      at->reset();
      return;
    case TableChange::Kind::ReadAgain:
      Reset();
      return;
  }
}

void FoldedNames::WorkEnded() {
  if (nextAhead_ < names_.size()) ahead_.start();
}

void FoldedNames::Reset() {
  TADOQuery* table = DataSet();
  names_.assign(table != nullptr && table->Active() ? std::size_t(ShownRecordCount(*table)) : 0,
                std::nullopt);
  nextAhead_ = 0;
  ahead_.start();
}

void FoldedNames::FoldAhead() {
  TADOQuery* table = DataSet();
  // The records may change under the worker; WorkEnded starts again.
  if (table == nullptr || NameField(*table) == nullptr || table->Busy()) {
    ahead_.stop();
    return;
  }
  const std::size_t end = std::min(names_.size(), nextAhead_ + kAheadSlice);
  try {
    for (; nextAhead_ < end; ++nextAhead_) {
      if (int(nextAhead_) != table->RecordIndex()) (void)At(int(nextAhead_));
    }
  } catch (const std::exception&) {
    // A name that cannot be read now is read again by the search that needs it, which says why.
    ahead_.stop();
    return;
  }
  if (nextAhead_ >= names_.size()) ahead_.stop();
}
