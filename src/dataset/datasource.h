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

  // Called by the table, which promises:
  // - NotifyActiveChanged when it opens or closes;
  // - NotifyDataSetChanged after every change of the current record, the flags or the
  //   contents (open, moves, Insert, Post, Cancel, Delete, Refresh), before AfterScroll;
  // - NotifyEditingChanged whenever the state enters or leaves edit/insert;
  // - NotifyRecordChanged(field) when a field's value is written (SetAsString, SetAsBytes,
  //   release of a blob writer);
  // - NotifyUpdateData at the check-browse step and at the start of Post in edit/insert
  //   state: the controls then write their pending text into the fields.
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
