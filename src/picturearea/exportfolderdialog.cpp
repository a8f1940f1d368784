#include "exportfolderdialog.h"

#include <QFileInfo>
#include <QMessageBox>

#include "importpicturesdialog.h"

ExportFolderDialog::ExportFolderDialog(QWidget* parent) : FileNameDialog(parent) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly);
  setWindowTitle(QStringLiteral("Export pictures to folder"));
}

const QString& ExportFolderDialog::ChosenFolder() const { return chosen_; }

void ExportFolderDialog::accept() {
  const QString typed = TypedFile();
  if (!typed.isEmpty() && !QFileInfo(typed).isDir()) {
    QMessageBox::warning(this, windowTitle(), NothingNamed(typed));
    return;
  }
  chosen_ = typed.isEmpty() ? directory().absolutePath() : typed;
  QDialog::accept();
}
