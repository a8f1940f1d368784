#include "exportfolderdialog.h"

ExportFolderDialog::ExportFolderDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly);
  setWindowTitle(QStringLiteral("Export pictures to folder"));
}

QString ExportFolderDialog::ChosenFolder() const {
  const QStringList chosen = selectedFiles();
  return chosen.isEmpty() ? directory().absolutePath() : chosen.constFirst();
}
