#pragma once

#include <QDialog>

#include <memory>

class ChangeLink;
class QLabel;
class QLineEdit;
class TDataSource;

// The "Go to record" box: a record number from 1 to the record count, the count beside it.
// A number outside that range, or text that is no number, is refused in the box itself and
// nothing moves; a good one becomes current through the table's own move and the box closes.
// A failing move (the automatic Post) goes to the error box and the box stays open.
class GoToRecordBox : public QDialog {
  Q_OBJECT

 public:
  GoToRecordBox(TDataSource& source, QWidget* parent);
  ~GoToRecordBox() override;

  // Shows the box (modal to its window, returning at once) with the current record's number
  // selected; on a table without records raises that there is none to go to instead.
  void Open();
  // Takes the number typed: moves and closes, or says what it refuses. Raises what the move
  // raises.
  void Go();

  [[nodiscard]] QLineEdit& NumberBox() const { return *number_; }
  [[nodiscard]] QString CountText() const;
  [[nodiscard]] QString Message() const;

 private:
  void ShowCount();
  void Refuse();

  std::unique_ptr<ChangeLink> link_;
  QLineEdit* number_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* message_ = nullptr;
};
