#include "app/application.h"

#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>
#include <typeinfo>

#include "app/accessibleroles.h"
#include "app/applicationtitle.h"
#include "app/errorbox.h"
#include "app/errortext.h"
#include "base/exception.h"
#include "base/exceptionsink.h"

namespace {

// Every size of the icon that the build made from its drawing, so that the window system
// picks the one that fits instead of scaling one.
QIcon ProgramIcon() {
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("pixhold.png")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (sizes.hasNext()) icon.addFile(sizes.next());
  return icon;
}

QString ClassNameOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return QString::fromLatin1(e.ClassName());
  } catch (const std::exception& e) {
    return QString::fromLatin1(typeid(e).name());
  } catch (...) {
    return QStringLiteral("Exception");
  }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitle(applicationFilePath())) {
  setWindowIcon(ProgramIcon());
  InstallAccessibleRoles();
  // Lets a Wayland compositor and task managers match the window to its menu entry and icon.
  setDesktopFileName(QStringLiteral(PIXHOLD_DESKTOP_ENTRY));
  previousSink_ = SetExceptionSink([this](std::exception_ptr error) { HandleException(error); });
}

TApplication::~TApplication() { SetExceptionSink(std::move(previousSink_)); }

const QString& TApplication::Title() const { return title_; }

void TApplication::HandleException(std::exception_ptr error) {
  if (paintDepth_ > 0) {
    // A modal box inside a paint event would paint recursively: show it afterwards.
    QTimer::singleShot(0, this, [this, error] { ShowErrorBox(error, title_); });
    return;
  }
  ShowErrorBox(error, title_);
}

int TApplication::ReportStartupFailure(std::exception_ptr error, const void* failedCode) {
  Dl_info module{};
  QString moduleName = QFileInfo(applicationFilePath()).fileName();
  quintptr offset = 0;
  if (dladdr(failedCode, &module) != 0 && module.dli_fbase != nullptr) {
    if (module.dli_fname != nullptr && *module.dli_fname != '\0') {
      moduleName = QFileInfo(QString::fromLocal8Bit(module.dli_fname)).fileName();
    }
    offset = reinterpret_cast<quintptr>(failedCode) - reinterpret_cast<quintptr>(module.dli_fbase);
  }
  const QString text =
      StartupFailureText(ClassNameOf(error), moduleName, offset, ExceptionMessage(error));
  // A user who started the program from a terminal sees the failure there too.
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);

  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kStartupFailureTitle), text,
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return 1;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  const bool painting = event->type() == QEvent::Paint;
  paintDepth_ += painting ? 1 : 0;
  bool handled = false;
  try {
    handled = QApplication::notify(receiver, event);
  } catch (...) {
    paintDepth_ -= painting ? 1 : 0;
    HandleException(std::current_exception());
    return false;
  }
  paintDepth_ -= painting ? 1 : 0;
  return handled;
}
