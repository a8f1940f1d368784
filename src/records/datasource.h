#pragma once

#include <vector>

class TADOQuery;
class TDataLink;
class TField;

// Links a table to its data-aware controls (through their TDataLinks) and fans out the
// table's change notifications to them.
class TDataSource {
 public:
  TDataSource();
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  void SetDataSet(TADOQuery* dataSet);
  [[nodiscard]] TADOQuery* DataSet() const;
  [[nodiscard]] bool AutoEdit() const;
  void SetAutoEdit(bool on);

  // Puts the table into edit (or insert, with no current record) when auto-edit is on and the
  // table is browsing; used by controls that want to change a value.
  void Edit();

  // Called by the table.
  void NotifyActiveChanged();
  void NotifyDataSetChanged();
  void NotifyRecordChanged(TField* field);
  void NotifyEditingChanged();
  void NotifyUpdateData();

 private:
  friend class TDataLink;
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);

  TADOQuery* dataSet_ = nullptr;
  bool autoEdit_ = true;
  std::vector<TDataLink*> links_;
};
