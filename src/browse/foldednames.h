#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "dataset/datalink.h"

// The records' names as a search that ignores case compares them (see NameSearch::Folded),
// each folded once, when first asked for, and kept until the table says its record changed:
// folding every name that is not plain ASCII again on each search would take longer than a
// search may. The places are those of TADOQuery::RecordIndex; the current record's name is
// never kept, since it may hold an edit not posted yet.
class FoldedNames : public DataLink {
 public:
  explicit FoldedNames(TDataSource& source);

  // The name of the record at the place, folded; the table is open and has a name field, the
  // place is not the current record's.
  [[nodiscard]] const QString& At(int index);

  void ActiveChanged() override;
  void TableChanged(const TableChange& change) override;

 private:
  // Forgets every name, keeping a place for each record.
  void Reset();

  std::vector<std::optional<QString>> names_;
};
