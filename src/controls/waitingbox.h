#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "dataset/tablewait.h"

class QLabel;
class QPushButton;

// The small modal box that says what the program waits for while the table's worker works
// with the database, and the seconds passed: it shows only once the wait has lasted a second,
// and nothing but the end of the work closes it. Where the work may be cancelled (a read on an
// engine that ends it cleanly, see TableWait::Cancellable) it offers Cancel, which has the
// focus and which Escape presses too; the box then closes when the work has ended.
class WaitingBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 1000;

  // How often a cancel is asked for again while the work goes on (see TableWait::Cancel).
  static constexpr int kCancelAgainMs = 200;

  WaitingBox(TableWait& wait, QWidget* parent);

  [[nodiscard]] static QString WhatText(TableWork what);
  [[nodiscard]] static QString SecondsText(qint64 seconds);

  // The table's wait as the window does it (TADOQuery::Wait): input held back, the box after a
  // second. At start-up, before the main window shows, the box shows alone.
  static void WaitForTable(TableWait& wait, QWidget* parent);

 protected:
  void reject() override;  // Escape closes nothing but presses Cancel where it is offered

 private:
  void MakeContents();
  void ShowSeconds();
  void OfferCancel();
  void AskToCancel();

  TableWait& wait_;
  TableWork what_;
  QLabel* seconds_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer cancelAgain_;
  QElapsedTimer started_;
  QTimer delay_;
  QTimer tick_;
};

// Waits for the table's worker with input held back and no box of its own, for a command that
// shows its own progress window (`takesInput`, see WaitWithInputHeld).
void WaitForTableWithInputHeld(TableWait& wait, QWidget* takesInput);
