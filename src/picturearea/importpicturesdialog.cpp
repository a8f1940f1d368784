#include "picturearea/importpicturesdialog.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>

namespace {

bool Exists(const QString& path) { return QFileInfo::exists(path); }

}  // namespace

QString NothingNamed(const QString& typed) {
  return QStringLiteral("%1\nNo file or folder of this name was found.").arg(typed);
}

ImportPicturesDialog::ImportPicturesDialog(QWidget* parent) : FileNameDialog(parent) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFiles);
  setWindowTitle(QStringLiteral("Import pictures"));
}

const QStringList& ImportPicturesDialog::ChosenPaths() const { return chosen_; }

// The name box's text as the list writes it for several files: each name in double quotes,
// one blank between them. Split at the quote-blank-quote between names, a name holding a
// double quote of its own stays whole; each must name something.
QStringList ImportPicturesDialog::TypedList() const {
  const QString text = NameBoxText().trimmed();
  if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
    return {};
  QStringList paths;
  for (const QString& name : text.mid(1, text.size() - 2).split(QStringLiteral("\" \""))) {
    const QString path = QDir::cleanPath(directory().absoluteFilePath(name));
    if (!Exists(path)) return {};
    paths.push_back(path);
  }
  return paths;
}

// The rows selected in the list, read from its model rather than from the name box.
QStringList ImportPicturesDialog::ListSelection() const {
  QStringList paths;
  const auto* model = findChild<QFileSystemModel*>();
  for (const auto* view : findChildren<QAbstractItemView*>()) {
    if (model == nullptr || view->model() == nullptr || !view->isVisible() ||
        view->selectionModel() == nullptr) {
      continue;
    }
    for (const QModelIndex& row : view->selectionModel()->selectedRows()) {
      const QModelIndex source = row.model() == model ? row : QModelIndex();
      if (source.isValid()) paths.push_back(model->filePath(source));
    }
    if (!paths.isEmpty()) return paths;
  }
  return paths;
}

void ImportPicturesDialog::accept() {
  const QString typed = TypedFile();
  if (!typed.isEmpty() && Exists(typed)) {
    chosen_ = {typed};
  } else if (const QStringList list = TypedList(); !list.isEmpty()) {
    chosen_ = list;
  } else if (typed.isEmpty()) {
    chosen_ = ListSelection();
  } else {
    QMessageBox::warning(this, windowTitle(), NothingNamed(typed));
    return;
  }
  if (chosen_.isEmpty()) return;
  QDialog::accept();
}
