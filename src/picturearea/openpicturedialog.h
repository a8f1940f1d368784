#pragma once

#include <QString>
#include <QStringList>

#include "dataset/sql/databasefiles.h"

class FileNameDialog;
class QWidget;

// The file-open dialog of the load command: a file dialog (the same on every desktop) with a
// picture preview beside the file list. It keeps the file name and the filter of the last
// confirmed choice and offers them again at the next showing; a cancelled showing changes
// neither. The chosen file need not exist, and a typed path is taken whatever folder the
// dialog shows.
class TOpenPictureDialog {
 public:
  explicit TOpenPictureDialog(QWidget* parent = nullptr);

  // "Description|pattern;pattern|Description|pattern..." pairs.
  void SetFilter(const QString& filter);
  [[nodiscard]] const QString& Filter() const;
  // 1 is the first filter; 0 also selects the first.
  void SetFilterIndex(int index);
  [[nodiscard]] int FilterIndex() const;
  [[nodiscard]] const QString& FileName() const;  // full path of the confirmed file

  // Shows the dialog modally; true when the user confirmed a file. The preview shows the files
  // of the open database as no picture, without opening them.
  bool Execute(const DatabaseFiles& databaseFiles = {});

  // The filter as the file dialog's name filters ("Bitmaps (*.bmp)").
  [[nodiscard]] QStringList NameFilters() const;

 private:
  void Prepare(FileNameDialog& dialog, const DatabaseFiles& databaseFiles) const;

  QWidget* parent_;
  QString filter_;
  int filterIndex_ = 1;
  QString fileName_;
};
