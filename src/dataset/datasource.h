#pragma once

#include <vector>

#include "dataset/tablechange.h"

class TADOQuery;
class DataLink;
class Field;

// Links a table to its data-aware controls (through their DataLinks) and fans out the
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

  // The data-link protocol. The table calls these, and each reaches every DataLink of this
  // source as the notification of the same name without "Notify". The table promises:
  // - NotifyActiveChanged when it opens or closes;
  // - NotifyDataSetChanged after every change of the current record, the flags or the
  //   contents (open, moves, Insert, Post, Cancel, Delete, Refresh), before AfterScroll;
  // - NotifyEditingChanged whenever the state enters or leaves edit/insert;
  // - NotifyRecordChanged(field) when a field's value is written (SetAsString, SetAsBytes,
  //   release of a blob writer);
  // - NotifyUpdateData at the check-browse step and at the start of Post in edit/insert
  //   state: the controls then write their pending text into the fields;
  // - NotifyTableChanged(change) right after each NotifyDataSetChanged, saying what it was
  //   (see TableChange), still before AfterScroll;
  // - NotifyWorkEnded when its worker is done with the database and the wait for it is over,
  //   whether the work succeeded or not, before the operation's other notifications: what the
  //   table refused meanwhile (DataSetMessages::kStoring) may be asked again.
  void NotifyActiveChanged();
  void NotifyDataSetChanged();
  void NotifyRecordChanged(Field* field);
  void NotifyEditingChanged();
  void NotifyUpdateData();
  void NotifyTableChanged(const TableChange& change);
  void NotifyWorkEnded();

 private:
  friend class DataLink;
  void AddLink(DataLink* link);
  void RemoveLink(DataLink* link);

  TADOQuery* dataSet_ = nullptr;
  bool autoEdit_ = true;
  std::vector<DataLink*> links_;
};
