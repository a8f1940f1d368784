#include "picturearea/exportfolderdialog.h"

#include "picturearea/nameonlyiconprovider.h"

ExportFolderDialog::ExportFolderDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  // It shows the database's folder too: never read a file's contents for its icon.
  NameOnlyIconProvider::UseIn(*this);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly);
  setWindowTitle(QStringLiteral("Export pictures to folder"));
}

QString ExportFolderDialog::ChosenFolder() const {
  const QStringList chosen = selectedFiles();
  return chosen.isEmpty() ? directory().absolutePath() : chosen.constFirst();
}
