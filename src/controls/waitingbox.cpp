#include "controls/waitingbox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/exceptionsink.h"
#include "controls/inputheldwait.h"

WaitingBox::WaitingBox(TableWait& wait, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      wait_(wait),
      what_(wait.What()) {
  setWindowModality(Qt::ApplicationModal);
  started_.start();
  delay_.setSingleShot(true);
  // A coarse timer may fire a twentieth early: the box would say "1 second" too soon.
  delay_.setTimerType(Qt::PreciseTimer);
  connect(&delay_, &QTimer::timeout, this, [this] {
    Guarded([this] {
      MakeContents();
      ShowSeconds();
      OfferCancel();
      show();
      tick_.start(kDelayMs);
    });
  });
  connect(&tick_, &QTimer::timeout, this, [this] {
    Guarded([this] {
      ShowSeconds();
      OfferCancel();
    });
  });
  connect(&cancelAgain_, &QTimer::timeout, this, [this] { Guarded([this] { wait_.Cancel(); }); });
  delay_.start(kDelayMs);
}

QString WaitingBox::WhatText(TableWork what) {
  switch (what) {
    case TableWork::Opening:
      return QStringLiteral("Opening the table…");
    case TableWork::Storing:
      return QStringLiteral("Storing the record…");
    case TableWork::Deleting:
      return QStringLiteral("Deleting the record…");
    case TableWork::ReadingAgain:
      return QStringLiteral("Reading the table again…");
    case TableWork::Closing:
      return QStringLiteral("Closing the table…");
  }
  return {};
}

QString WaitingBox::SecondsText(qint64 seconds) {
  return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

void WaitingBox::reject() {
  if (cancel_ != nullptr && cancel_->isVisible() && cancel_->isEnabled()) AskToCancel();
}

// Most waits end long before the box would show: its contents are made only then, so that a
// wait costs little more than the post of a record.
void WaitingBox::MakeContents() {
  setWindowTitle(QGuiApplication::applicationDisplayName());
  setAccessibleName(WhatText(what_));
  seconds_ = new QLabel(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(WhatText(what_), this));
  layout->addWidget(seconds_);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, [this] { Guarded([this] { AskToCancel(); }); });
  layout->addWidget(cancel_, 0, Qt::AlignRight);
}

// An open learns its engine only once connected: Cancel may come while the box shows.
void WaitingBox::OfferCancel() {
  if (!cancel_->isHidden() || !wait_.Cancellable()) return;
  cancel_->show();
  cancel_->setDefault(true);
  cancel_->setFocus();
}

// Pressed once: the box stays until the work has ended, which may take a moment.
void WaitingBox::AskToCancel() {
  cancel_->setEnabled(false);
  wait_.Cancel();
  cancelAgain_.start(kCancelAgainMs);
}

// Rounded: the timers that show and tick it may fire a moment early.
void WaitingBox::ShowSeconds() {
  seconds_->setText(SecondsText((started_.elapsed() + 500) / 1000));
}

void WaitingBox::WaitForTable(TableWait& wait, QWidget* parent) {
  if (wait.FinishesAtOnce()) return;
  WaitingBox box(wait, parent);
  WaitForTableWithInputHeld(wait, &box);
}

void WaitForTableWithInputHeld(TableWait& wait, QWidget* takesInput) {
  if (wait.FinishesAtOnce()) return;
  wait.WakeWhenFinished(WakeWindowThread);
  WaitWithInputHeld([&wait] { return wait.Finished(); }, takesInput);
  wait.WakeWhenFinished({});
}
