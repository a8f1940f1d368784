#pragma once

#include <QWidget>

#include <memory>

#include "browse/foldednames.h"
#include "browse/recordfinder.h"

class QCheckBox;
class ChangeLink;
class QLabel;
class QLineEdit;
class QRadioButton;
class TDataSource;

// The "Find record" window: not modal, beside the main window. The text box, "Match case" and
// where the text must stand in the name make the search; Enter or F3 finds the next match
// after the current record, Shift+F3 the previous one, wrapping round the table and saying so.
// The window shows the current record's place at all times and "Not found" in itself, never
// in a box. Failures of the move (the automatic Post) go to the error box.
class FindRecordWindow : public QWidget {
  Q_OBJECT

 public:
  // The table is the data source's; the window follows it through a data link of its own.
  FindRecordWindow(TDataSource& source, QWidget* parent);
  ~FindRecordWindow() override;

  // Shows the window in front, the text box focused with its text selected.
  void Open();
  // Whether the text box holds a search (F3 from the main window needs one).
  [[nodiscard]] bool HasSearch() const;
  [[nodiscard]] NameSearch Search() const;
  // Finds the next match (forward) or the previous one and says in the window what happened;
  // raises what the move raises, after saying nothing.
  FindOutcome Find(bool forward);

  // What the window says: the outcome of the last search, and where the user is.
  [[nodiscard]] QString Message() const;
  [[nodiscard]] QString Position() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowPosition();
  void FindGuarded(bool forward);

  std::unique_ptr<ChangeLink> link_;
  FoldedNames folded_;
  QLineEdit* text_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QRadioButton* anywhere_ = nullptr;
  QRadioButton* start_ = nullptr;
  QRadioButton* whole_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* position_ = nullptr;
};
