#pragma once

#include <QFileDialog>
#include <QString>

// The export command's folder dialog (non-native, the same on every desktop): the folder
// shown, or one typed into the name box (full or relative to the folder shown), is the
// choice; files are not listed.
class ExportFolderDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit ExportFolderDialog(QWidget* parent = nullptr);

  // The confirmed folder's full path, once the dialog has been accepted.
  [[nodiscard]] QString ChosenFolder() const;
};
