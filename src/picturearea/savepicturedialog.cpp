#include "savepicturedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "nameonlyiconprovider.h"

QString ProposedPictureFileName(const QString& pictureName) {
  static const QString kReserved = QStringLiteral("/\\:*?\"<>|");
  QString name = pictureName.trimmed();
  for (QChar& c : name) {
    if (c.category() == QChar::Other_Control || kReserved.contains(c)) c = QLatin1Char('_');
  }
  // "." and ".." name folders, and a name of dots alone would hide the file.
  if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size()) {
    name = QStringLiteral("picture");
  }
  return name + QStringLiteral(".jpg");
}

SavePictureDialog::SavePictureDialog(QWidget* parent) : parent_(parent) {}

QString SavePictureDialog::Execute(const QString& proposedName) {
  QFileDialog dialog(parent_);
  NameOnlyIconProvider::UseIn(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle(QStringLiteral("Save picture as"));
  dialog.setNameFilters(
      {QStringLiteral("JPEG Image File (*.jpg *.jpeg)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("jpg"));
  if (!folder_.isEmpty()) dialog.setDirectory(folder_);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().constFirst();
  folder_ = QFileInfo(path).absolutePath();
  return QDir::toNativeSeparators(path);
}
