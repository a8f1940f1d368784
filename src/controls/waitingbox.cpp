#include "controls/waitingbox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "base/exceptionsink.h"
#include "controls/inputheldwait.h"

WaitingBox::WaitingBox(TableWork what, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), what_(what) {
  setWindowModality(Qt::ApplicationModal);
  started_.start();
  delay_.setSingleShot(true);
  // A coarse timer may fire a twentieth early: the box would say "1 second" too soon.
  delay_.setTimerType(Qt::PreciseTimer);
  connect(&delay_, &QTimer::timeout, this, [this] {
    Guarded([this] {
      MakeContents();
      ShowSeconds();
      show();
      tick_.start(kDelayMs);
    });
  });
  connect(&tick_, &QTimer::timeout, this, [this] { Guarded([this] { ShowSeconds(); }); });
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

void WaitingBox::reject() {}

// Most waits end long before the box would show: its contents are made only then, so that a
// wait costs little more than the post of a record.
void WaitingBox::MakeContents() {
  setWindowTitle(QGuiApplication::applicationDisplayName());
  setAccessibleName(WhatText(what_));
  seconds_ = new QLabel(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(WhatText(what_), this));
  layout->addWidget(seconds_);
}

// Rounded: the timers that show and tick it may fire a moment early.
void WaitingBox::ShowSeconds() {
  seconds_->setText(SecondsText((started_.elapsed() + 500) / 1000));
}

void WaitingBox::WaitForTable(TableWait& wait, QWidget* parent) {
  if (wait.FinishesAtOnce()) return;
  WaitingBox box(wait.What(), parent);
  WaitForTableWithInputHeld(wait, &box);
}

void WaitForTableWithInputHeld(TableWait& wait, QWidget* takesInput) {
  if (wait.FinishesAtOnce()) return;
  wait.WakeWhenFinished(WakeWindowThread);
  WaitWithInputHeld([&wait] { return wait.Finished(); }, takesInput);
  wait.WakeWhenFinished({});
}
