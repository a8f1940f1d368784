#pragma once

#include <QAbstractButton>
#include <QTimer>

#include "controls/navigatorbuttonkind.h"

// One button of the navigator bar: its picture, the mark of the bar's focused button and,
// for the moving buttons, the repeat of a held click (Repeated) on the child timer: the first
// repeat kRepeatDelayMs after the press, then one every kRepeatIntervalMs while the button stays
// pressed under the mouse. It never takes the focus: a click leaves the focus where it was.
class NavigatorButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 100;

  NavigatorButton(NavigatorButtonKind kind, QWidget* parent);

  [[nodiscard]] NavigatorButtonKind Kind() const;
  void SetRepeating(bool on);
  void SetFocusMark(bool on);
  // Ends a held click at once: no further repeat and no click at the release. Used when a
  // repeated click failed, before the failure is reported.
  void AbandonPress();

  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void Repeated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void OnPressed();
  void OnTimeout();

  NavigatorButtonKind kind_;
  bool repeating_ = false;
  bool focusMark_ = false;
  bool abandoned_ = false;  // until the next real press
  QTimer* repeatTimer_;
};
