#include "controls/inputheldwait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Closes and drops reach a window whatever events the loop excludes: they wait for no one,
// so they are dropped while the program waits.
class HeldInput : public QObject {
 public:
  HeldInput() { QCoreApplication::instance()->installEventFilter(this); }
  ~HeldInput() override { QCoreApplication::instance()->removeEventFilter(this); }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (!event->spontaneous()) return false;
    switch (event->type()) {
      case QEvent::Close:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void WaitWithInputHeld(const std::function<bool()>& finished, QWidget* takesInput) {
  const HeldInput held;
  while (!finished()) {
    // Until the box shows, user input stays queued for after the wait.
    const auto input = takesInput != nullptr && takesInput->isVisible()
                           ? QEventLoop::AllEvents
                           : QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(input | QEventLoop::WaitForMoreEvents);
  }
}

void WakeWindowThread() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}
