#pragma once

#include <QString>

#include "filenamedialog.h"

// The export command's folder dialog: the folder shown, or one typed into the name box (full
// or relative to the folder shown), is the choice; files are not listed.
class ExportFolderDialog : public FileNameDialog {
  Q_OBJECT

 public:
  explicit ExportFolderDialog(QWidget* parent = nullptr);

  // The confirmed folder's full path, once the dialog has been accepted.
  [[nodiscard]] const QString& ChosenFolder() const;

  void accept() override;

 private:
  QString chosen_;
};
