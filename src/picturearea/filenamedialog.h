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
// nothing. A typed name of a folder opens that folder, as in Qt's dialog. This class alone
// knows the names of the children that Qt's dialog makes.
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

  // Puts panel to the right of the dialog's list and name box, over their whole height.
  void AddSidePanel(QWidget& panel);

  void accept() override;

 signals:
  // The file a preview should show now: the list's current file, or ShownFile() after the
  // selection or the name box changed (typing selects the matching file in the list without
  // making it current, and a typed path may name a file in another folder).
  void ShownFileChanged(const QString& path);

 protected:
  // The name box's text as it stands; empty for a Qt without the box.
  [[nodiscard]] QString NameBoxText() const;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void KeepOpenEnabled();

  QLineEdit* nameBox_ = nullptr;
  QPointer<QPushButton> openButton_;
  QString chosen_;
};
