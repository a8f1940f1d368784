#pragma once

#include <QStringList>

#include "picturearea/filenamedialog.h"

// The import command's dialog: several files chosen in the list, a list typed or pasted in
// the name box ("a.jpg" "b.jpg", names with double quotes of their own included), one typed
// path of a file or a folder, full or relative to the folder shown; a chosen folder stands
// for its pictures. A typed name that names nothing is refused with a word, and the dialog
// stays open.
class ImportPicturesDialog : public FileNameDialog {
  Q_OBJECT

 public:
  explicit ImportPicturesDialog(QWidget* parent = nullptr);

  // The confirmed files and folders, once the dialog has been accepted.
  [[nodiscard]] const QStringList& ChosenPaths() const;

  void accept() override;

 private:
  [[nodiscard]] QStringList TypedList() const;
  [[nodiscard]] QStringList ListSelection() const;

  QStringList chosen_;
};

// What the dialog says to a typed name that names no file or folder.
[[nodiscard]] QString NothingNamed(const QString& typed);
