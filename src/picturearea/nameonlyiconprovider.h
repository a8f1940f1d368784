#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

class QFileDialog;

// Icons and type names for a file dialog's list from each file's name and kind (folder, file,
// link) alone. Qt's own provider finds a file's type by reading its first bytes, and opening a
// file of the open database and closing it again drops the engine's locks that this process
// holds on it (see DatabaseFiles): another program may then remove the log the table still
// writes to.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  [[nodiscard]] QIcon icon(const QFileInfo& info) const override;
  [[nodiscard]] QString type(const QFileInfo& info) const override;

  // Makes the dialog one that lists files by their names only (and never the platform's own
  // dialog, which would read them as it likes). The provider lives as long as the program.
  static void UseIn(QFileDialog& dialog);

 private:
  QMimeDatabase types_;
};
