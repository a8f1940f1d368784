#pragma once

#include <QLineEdit>

#include <memory>

class QMenu;
class TDataSource;
class Field;

// A one-line edit box bound to a string field of the table behind its data source.
//
// It shows the current record's value and is read-only unless the table is in edit or insert
// state. Every change of its text (typing, Backspace, Delete, paste, cut, undo, input-method
// text, from the keyboard or the context menu) first asks the data source to edit; when that
// is not possible the change is dropped. Escape puts the field's value back. The text reaches
// the field when the box loses the focus and whenever the table collects pending values.
// Its own failures carry its objectName() in front ("DBEdit1: Field 'PicName' not found").
class TDBEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  ~TDBEdit() override;

  void SetDataSource(TDataSource* source);
  [[nodiscard]] TDataSource* DataSource() const;
  void SetDataField(const QString& fieldName);
  [[nodiscard]] const QString& DataField() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Link;

  [[nodiscard]] Field* BoundField() const;
  void BindField();
  void DataChange();
  void EditingChange();
  void UpdateData();
  void UpdateRecord();
  void Reset();
  // The table is open, modifiable and the field writable.
  [[nodiscard]] bool MayChange() const;
  // Asks the table for editing before a change of the text; false when it may not change.
  bool BeginChange();
  template <class Change>
  void ChangeThrough(Change change);
  [[nodiscard]] QMenu* CreateContextMenu();

  std::unique_ptr<Link> link_;
  QString fieldName_;
  bool modified_ = false;  // the text differs from what the field was last shown as
};
