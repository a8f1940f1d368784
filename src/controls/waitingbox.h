#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "dataset/tablewait.h"

class QLabel;
class TADOQuery;

// The small modal box that says what the program waits for while the table's worker works
// with the database, and the seconds passed: it shows only once the wait has lasted a second,
// and nothing but the end of the work closes it.
class WaitingBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 1000;

  WaitingBox(TableWork what, QWidget* parent);

  [[nodiscard]] static QString WhatText(TableWork what);
  [[nodiscard]] static QString SecondsText(qint64 seconds);

  // The table's wait as the window does it (TADOQuery::Wait): input held back, the box after a
  // second. At start-up, before the main window shows, the box shows alone.
  static void WaitForTable(TableWait& wait, QWidget* parent);

 protected:
  void reject() override;  // Escape closes nothing: the work goes on

 private:
  void MakeContents();
  void ShowSeconds();

  TableWork what_;
  QLabel* seconds_ = nullptr;
  QElapsedTimer started_;
  QTimer delay_;
  QTimer tick_;
};

// Waits for the table's worker with input held back and no box of its own, for a command that
// shows its own progress window (`takesInput`, see WaitWithInputHeld).
void WaitForTableWithInputHeld(TableWait& wait, QWidget* takesInput);
