#include "app/errorbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "app/errortext.h"
#include "base/exception.h"
#include "base/exceptionsink.h"

namespace {

bool IsSilentAbort(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A box opened during a press takes the button's release away; without this, a held button
// would go on repeating behind the box.
void CancelMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isDown()) {
      button->setDown(false);
    }
  }
}

}  // namespace

void ShowErrorBox(std::exception_ptr error, const QString& title) {
  CancelMouseCapture();
  if (IsSilentAbort(error)) return;

  QPointer<QWidget> focused = QApplication::focusWidget();
  QPointer<QWidget> active = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, title, ErrorBoxText(ExceptionMessage(error)),
                  QMessageBox::Ok, active);
  box.setTextFormat(Qt::PlainText);  // a message is never markup, whatever it contains
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  if (active) active->activateWindow();
  if (focused) focused->setFocus(Qt::OtherFocusReason);
}
