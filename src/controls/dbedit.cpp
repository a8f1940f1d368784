#include "controls/dbedit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

#include "base/exceptionsink.h"
#include "dataset/adoquery.h"
#include "dataset/datalink.h"
#include "dataset/datasetmessages.h"
#include "dataset/field.h"
#include "dataset/sql/databaseerror.h"

namespace {

// QLineEdit's own limit, kept while no string field gives one.
constexpr int kUnlimitedLength = 32767;

// Keys that change the text of a line edit, besides the printable characters.
bool IsChangingKey(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return true;
  for (QKeySequence::StandardKey change :
       {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteCompleteLine}) {
    if (event.matches(change)) return true;
  }
  const QString text = event.text();
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

// The box's link: shows the field on every change of record or value, follows the table's
// editing state, and writes the pending text when the table collects values.
class TDBEdit::Link : public DataLink {
 public:
  explicit Link(TDBEdit& owner) : owner_(owner) {}

  void ActiveChanged() override {
    // A missing field is the box's own failure: reported here, so the table's opening
    // goes on and the box just stays empty.
    Guarded([this] { owner_.BindField(); });
    owner_.DataChange();
    owner_.EditingChange();
  }
  void DataSetChanged() override {
    // While the same record stays in edit or insert, typed text that has not reached the
    // field yet is kept: every way off the record collects it first or leaves editing.
    if (!(owner_.modified_ && Editing())) owner_.DataChange();
    owner_.EditingChange();
  }
  void RecordChanged(Field* field) override {
    if (field == nullptr || field == owner_.BoundField()) owner_.DataChange();
  }
  void EditingChanged() override { owner_.EditingChange(); }
  void UpdateData() override { owner_.UpdateData(); }

 private:
  TDBEdit& owner_;
};

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), link_(std::make_unique<Link>(*this)) {
  setReadOnly(true);
  connect(this, &QLineEdit::textEdited, this, [this] { Guarded([this] { modified_ = true; }); });
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(TDataSource* source) { link_->SetDataSource(source); }

TDataSource* TDBEdit::DataSource() const { return link_->DataSource(); }

void TDBEdit::SetDataField(const QString& fieldName) {
  fieldName_ = fieldName;
  link_->ActiveChanged();
}

const QString& TDBEdit::DataField() const { return fieldName_; }

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  Guarded([this, event] {
    if (event->key() == Qt::Key_Escape) {
      Reset();
      return event->accept();
    }
    if (IsChangingKey(*event) && !BeginChange()) return event->accept();
    QLineEdit::keyPressEvent(event);
  });
}

void TDBEdit::inputMethodEvent(QInputMethodEvent* event) {
  Guarded([this, event] {
    const bool changes = !event->commitString().isEmpty() || event->replacementLength() > 0;
    if (changes && !BeginChange()) return event->ignore();
    QLineEdit::inputMethodEvent(event);
  });
}

void TDBEdit::contextMenuEvent(QContextMenuEvent* event) {
  Guarded([this, event] {
    const std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
  });
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  Guarded([this, event] {
    QLineEdit::focusOutEvent(event);
    // Opening a menu or switching windows is no leaving of the box.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
      return;
    }
    try {
      UpdateRecord();
    } catch (...) {
      selectAll();
      setFocus();
      throw;
    }
  });
}

Field* TDBEdit::BoundField() const {
  TADOQuery* table = link_->DataSet();
  if (table == nullptr || !table->Active() || fieldName_.isEmpty()) return nullptr;
  return table->FindField(fieldName_);
}

void TDBEdit::BindField() {
  if (link_->Active() && !fieldName_.isEmpty() && BoundField() == nullptr) {
    throw DataSetError(objectName(), DataSetMessages::FieldNotFound(fieldName_));
  }
}

void TDBEdit::DataChange() {
  const Field* field = BoundField();
  const QString value = field != nullptr ? field->AsString() : QString();
  int length = kUnlimitedLength;
  if (field != nullptr && field->Kind() == FieldKind::String && field->Size() > 0) {
    // A stored value longer than the declared size is shown whole, never cut.
    length = std::max(field->Size(), static_cast<int>(value.size()));
  }
  setMaxLength(length);
  // Setting the same text again would lose the cursor, the selection and the undo steps.
  if (text() != value) setText(value);
  modified_ = false;
}

void TDBEdit::EditingChange() {
  const Field* field = BoundField();
  setReadOnly(!(link_->Editing() && field != nullptr && !field->ReadOnly()));
}

void TDBEdit::UpdateData() {
  if (!modified_) return;
  Field* field = BoundField();
  if (field == nullptr) return;
  field->SetAsString(text());
  modified_ = false;
}

void TDBEdit::UpdateRecord() {
  if (modified_ && link_->Editing()) UpdateData();
}

void TDBEdit::Reset() {
  DataChange();
  selectAll();
}

bool TDBEdit::MayChange() const {
  const Field* field = BoundField();
  return field != nullptr && !field->ReadOnly() && link_->DataSet()->CanModify();
}

bool TDBEdit::BeginChange() { return MayChange() && link_->Edit(); }

template <class Change>
void TDBEdit::ChangeThrough(Change change) {
  Guarded([this, &change] {
    if (BeginChange()) change();
  });
}

QMenu* TDBEdit::CreateContextMenu() {
  auto* menu = new QMenu(this);
  const bool mayChange = MayChange();
  const bool selected = hasSelectedText();
  const auto add = [menu](const QString& text, QKeySequence::StandardKey key, bool enabled,
                          auto slot) {
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu, slot);
    return action;
  };
  add(QStringLiteral("&Undo"), QKeySequence::Undo, mayChange && isUndoAvailable(),
      [this] { ChangeThrough([this] { undo(); }); });
  add(QStringLiteral("&Redo"), QKeySequence::Redo, mayChange && isRedoAvailable(),
      [this] { ChangeThrough([this] { redo(); }); });
  menu->addSeparator();
  add(QStringLiteral("Cu&t"), QKeySequence::Cut, mayChange && selected,
      [this] { ChangeThrough([this] { cut(); }); });
  add(QStringLiteral("&Copy"), QKeySequence::Copy, selected,
      [this] { Guarded([this] { copy(); }); });
  add(QStringLiteral("&Paste"), QKeySequence::Paste,
      mayChange && !QApplication::clipboard()->text().isEmpty(),
      [this] { ChangeThrough([this] { paste(); }); });
  add(QStringLiteral("Delete"), QKeySequence::Delete, mayChange && selected,
      [this] { ChangeThrough([this] { del(); }); });
  menu->addSeparator();
  add(QStringLiteral("Select All"), QKeySequence::SelectAll, !text().isEmpty(),
      [this] { Guarded([this] { selectAll(); }); });
  return menu;
}
