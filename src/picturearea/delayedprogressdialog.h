#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

// The progress window of a long command (import, export): modal to its window, shown only
// once the command has run for half a second (on its own timer, whatever Qt's estimate), kept
// open at the end of its range until the command finishes, with Cancel. Its label and its bar
// read out what it says (SetText): the bar by the window's title, with the text as its
// description.
class DelayedProgressDialog : public QProgressDialog {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 500;

  DelayedProgressDialog(const QString& title, QWidget* parent);
  ~DelayedProgressDialog() override;

  void Start();   // the delay begins
  void Finish();  // hidden, and not shown later
  void SetText(const QString& text);

 private:
  QLabel* label_;
  QProgressBar* bar_;
  QTimer delay_;
};
