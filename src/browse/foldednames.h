#pragma once

#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

#include "dataset/datalink.h"

// The records' names as a search that ignores case compares them (see NameSearch::Folded),
// each folded once, when first asked for, and kept until the table says its record changed:
// folding every name that is not plain ASCII again on each search would take longer than a
// search may. Names not asked for yet are folded ahead, a slice at a time while the program
// waits for input, so the first search after the window opens or the table is read again
// finds them ready. The places are those of TADOQuery::RecordIndex; the current record's name
// is never kept, since it may hold an edit not posted yet.
class FoldedNames : public DataLink {
 public:
  explicit FoldedNames(TDataSource& source);

  // The name of the record at the place, folded; the table is open and has a name field, the
  // place is not the current record's.
  [[nodiscard]] const QString& At(int index);

  void ActiveChanged() override;
  void TableChanged(const TableChange& change) override;
  void WorkEnded() override;

 private:
  // Forgets every name, keeping a place for each record, and starts folding them ahead.
  void Reset();
  // Folds the next slice of names ahead; stops at the end and while the table's worker works.
  void FoldAhead();

  std::vector<std::optional<QString>> names_;
  QTimer ahead_;
  std::size_t nextAhead_ = 0;
};
