#pragma once

#include <QFileDialog>
#include <QString>
#include <QTimer>

// Answers the next open-picture dialog that opens while it lives, as a user does: chooses a
// filter if asked, types the path into the file name box and presses Enter, or presses Esc
// for an empty path. It notes what the dialog showed when it opened.
class DialogAnswer {
 public:
  explicit DialogAnswer(QString path, QString filter = {});

  [[nodiscard]] bool Shown() const { return shown_; }
  [[nodiscard]] const QString& ShownFileName() const { return shownFileName_; }
  [[nodiscard]] const QString& ShownFilter() const { return shownFilter_; }
  [[nodiscard]] const QStringList& ShownFilters() const { return shownFilters_; }

 private:
  void Answer(QFileDialog& dialog);

  QString path_;
  QString filter_;
  QTimer timer_;
  bool shown_ = false;
  QString shownFileName_;
  QString shownFilter_;
  QStringList shownFilters_;
};
