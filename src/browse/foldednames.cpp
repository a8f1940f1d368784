#include "browse/foldednames.h"

#include "browse/namesearch.h"
#include "browse/recordplaces.h"
#include "dataset/adoquery.h"
#include "dataset/tablechange.h"

FoldedNames::FoldedNames(TDataSource& source) { SetDataSource(&source); }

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

void FoldedNames::Reset() {
  TADOQuery* table = DataSet();
  names_.assign(table != nullptr && table->Active() ? std::size_t(ShownRecordCount(*table)) : 0,
                std::nullopt);
}
