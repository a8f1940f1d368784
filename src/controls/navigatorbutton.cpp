#include "controls/navigatorbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "base/exceptionsink.h"
#include "controls/navigatorglyph.h"

NavigatorButton::NavigatorButton(NavigatorButtonKind kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), repeatTimer_(new QTimer(this)) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(NavigatorButtonHint(kind));
  repeatTimer_->setSingleShot(false);
  connect(this, &QAbstractButton::pressed, this, [this] { Guarded([this] { OnPressed(); }); });
  connect(this, &QAbstractButton::released, this,
          [this] { Guarded([this] { repeatTimer_->stop(); }); });
  connect(repeatTimer_, &QTimer::timeout, this, [this] { Guarded([this] { OnTimeout(); }); });
}

NavigatorButtonKind NavigatorButton::Kind() const { return kind_; }

void NavigatorButton::SetRepeating(bool on) { repeating_ = on; }

void NavigatorButton::SetFocusMark(bool on) {
  if (focusMark_ == on) return;
  focusMark_ = on;
  update();
}

void NavigatorButton::AbandonPress() {
  repeatTimer_->stop();
  abandoned_ = true;
  setDown(false);  // a button that is not down ignores the release: no click follows
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

QSize NavigatorButton::sizeHint() const { return {24, 25}; }

void NavigatorButton::paintEvent(QPaintEvent* /*event*/) {
  Guarded([this] {
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QImage glyph = NavigatorGlyph(kind_, isEnabled());
    // Whole-pixel placement keeps the picture crisp; a pressed button shifts it like a bevel.
    QPoint topLeft((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
    if (isDown()) topLeft += QPoint(1, 1);
    painter.drawImage(topLeft, glyph);
    if (focusMark_) {
      // Drawn by hand: styles show their focus frame only for widgets that hold the focus.
      painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
      painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
  });
}

void NavigatorButton::mousePressEvent(QMouseEvent* event) {
  Guarded([this, event] {
    if (event->button() == Qt::LeftButton) abandoned_ = false;
    QAbstractButton::mousePressEvent(event);
  });
}

void NavigatorButton::mouseMoveEvent(QMouseEvent* event) {
  Guarded([this, event] {
    // After an abandoned press, moving back over the button must not press it again.
    if (abandoned_) return event->ignore();
    QAbstractButton::mouseMoveEvent(event);
  });
}

void NavigatorButton::OnPressed() {
  if (!repeating_ || abandoned_) return;
  repeatTimer_->start(kRepeatDelayMs);
}

void NavigatorButton::OnTimeout() {
  if (!isDown()) return repeatTimer_->stop();
  repeatTimer_->setInterval(kRepeatIntervalMs);
  emit Repeated();
}
