#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>

class QLineEdit;

// A file dialog (non-native, the same on every desktop, listing files by name only: see
// NameOnlyIconProvider) that opens the file whose name is typed or pasted into its name box: a
// full path, a path relative to the folder it shows, or a bare name, of an existing or a
// missing file. Qt's own dialog (6.4) fails a typed full path
// when the folder it shows has sibling folders: its type-ahead selects a folder while the path
// is typed, takes that selection for the choice and leaves "Open" disabled, so Enter does
// nothing. A typed name of a folder opens that folder, as in Qt's dialog.
class FileNameDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit FileNameDialog(QWidget* parent = nullptr);

  // The file that the name box's text stands for; empty when the box is empty.
  [[nodiscard]] QString TypedFile() const;
  // What the preview should show: the typed file when it exists, else the list's selection.
  [[nodiscard]] QString ShownFile() const;
  // The confirmed file's full path, once the dialog has been accepted.
  [[nodiscard]] const QString& ChosenFile() const;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void KeepOpenEnabled();

  QLineEdit* nameBox_ = nullptr;
  QPointer<QPushButton> openButton_;
  QString chosen_;
};
