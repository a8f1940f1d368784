#pragma once

class TDataSource;
class TADOQuery;
class Field;
struct TableChange;

// The link between a data source and one data-aware control. The control subclasses it and
// reacts to the notifications; it never listens to the table directly.
class DataLink {
 public:
  DataLink();
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void SetDataSource(TDataSource* source);
  [[nodiscard]] TDataSource* DataSource() const;
  [[nodiscard]] TADOQuery* DataSet() const;  // nullptr without a source

  [[nodiscard]] bool Active() const;   // the table is open
  [[nodiscard]] bool Editing() const;  // the table is in edit or insert state
  // Asks the data source to put the table into edit (insert on an empty table) when it may
  // auto-edit; returns Editing() afterwards. Failures propagate.
  bool Edit();

  // Notifications, passed on by the data source; when each comes is the table's promise,
  // written down in datasource.h. Defaults do nothing.
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() {}
  virtual void RecordChanged(Field* /*field*/) {}  // nullptr: several fields
  virtual void EditingChanged() {}
  virtual void UpdateData() {}
  virtual void TableChanged(const TableChange& /*change*/) {}
  virtual void WorkEnded() {}

 private:
  TDataSource* source_ = nullptr;
};
