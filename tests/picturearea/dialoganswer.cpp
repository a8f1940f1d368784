#include "dialoganswer.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

DialogAnswer::DialogAnswer(QString path, QString filter)
    : path_(std::move(path)), filter_(std::move(filter)) {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || shown_) return;
    shown_ = true;
    Answer(*dialog);
  });
  timer_.start();
}

void DialogAnswer::Answer(QFileDialog& dialog) {
  // The folder is listed in the background; once listed, the dialog selects the remembered
  // file and writes its name into the box, over anything typed before.
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    static_cast<void>(QTest::qWaitFor([&] { return !model->canFetchMore(folder); }, 5000));
    QApplication::processEvents();
  }
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  shownFileName_ = name ? name->text() : QString();
  shownFilter_ = dialog.selectedNameFilter();
  shownFilters_ = dialog.nameFilters();
  if (!filter_.isEmpty()) dialog.selectNameFilter(filter_);
  if (path_.isEmpty() || name == nullptr) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    return;
  }
  name->setText(path_);
  QTest::keyClick(name, Qt::Key_Return);
}
