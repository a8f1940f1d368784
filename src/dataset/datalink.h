#pragma once

class TDataSource;
class TADOQuery;
class TField;

// The link between a data source and one data-aware control. The control subclasses it and
// reacts to the notifications; it never listens to the table directly.
class TDataLink {
 public:
  TDataLink();
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  void SetDataSource(TDataSource* source);
  [[nodiscard]] TDataSource* DataSource() const;
  [[nodiscard]] TADOQuery* DataSet() const;  // nullptr without a source

  [[nodiscard]] bool Active() const;   // the table is open
  [[nodiscard]] bool Editing() const;  // the table is in edit or insert state
  // Asks the data source to put the table into edit (insert on an empty table) when it may
  // auto-edit; returns Editing() afterwards. Failures propagate.
  bool Edit();

  // Notifications, sent by the data source. Defaults do nothing.
  virtual void ActiveChanged() {}   // opened or closed
  virtual void DataSetChanged() {}  // current record, flags or whole contents changed
  virtual void RecordChanged(TField* /*field*/) {}  // a field's value changed; nullptr: several
  virtual void EditingChanged() {}                  // entered or left edit/insert state
  virtual void UpdateData() {}                      // write pending control values into the fields

 private:
  TDataSource* source_ = nullptr;
};
