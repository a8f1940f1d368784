#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QWidget;
class SavePictureDialog;
class TADOQuery;
class TImage;

// The ways a picture gets into and out of the current record besides the load button: files
// dropped on the window, paste and copy through the clipboard, saving to a file and importing
// many files at once. Each command that puts a picture into the record goes through the load
// command's own steps; copy and save hand out the stored bytes as they are. They are
// reached through the image area's context menu and window shortcuts that the name box does
// not use (Ctrl+Shift+V, Ctrl+Shift+C, Ctrl+S, Ctrl+I, Ctrl+Shift+E; the last two from the
// program's other windows too). Failures go to the error box, without the table component's
// name in front of the table's messages.
class PictureCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kPasteText = "Paste picture";
  static constexpr const char* kCopyText = "Copy picture";
  static constexpr const char* kSaveText = "Save picture as…";
  static constexpr const char* kImportText = "Import pictures…";
  static constexpr const char* kExportText = "Export all pictures…";
  // Paste with neither a picture nor a file on the clipboard.
  static constexpr const char* kNothingToPaste =
      "The clipboard holds no picture and no picture file to paste";

  // The name box takes dropped files too (as a text box it would take their names) and
  // gives the name a saved picture is offered under. `importFilters` are the open dialog's
  // name filters ("Bitmaps (*.bmp)").
  PictureCommands(QWidget& window, TADOQuery& table, TImage& image, QLineEdit& nameBox,
                  QStringList importFilters);
  ~PictureCommands() override;

  // The commands. Each raises the failure it meets.
  void Paste();      // the clipboard's picture, or its files as a drop
  void Copy();       // the current record's picture, as an image and as its bytes
  void SaveAs();     // the current record's picture bytes, into a file chosen in a save dialog
  void Import();     // files chosen in a multi-select open dialog
  void ExportAll();  // every record's picture bytes, into a folder chosen in a dialog
  void Drop(const QStringList& files);  // one file loads, several or a folder import
  // Dropped addresses: as Drop for local files; others are listed as not imported.
  void DropAddresses(const QList<QUrl>& addresses);

  // Whether each command can apply now, as the context menu shows it.
  [[nodiscard]] bool CanPaste();
  [[nodiscard]] bool HasPicture();
  [[nodiscard]] bool CanAddRecords() const;

  // A new context menu with the four commands, enabled as they can apply, and after them what
  // the window's other commands add (SetMoreEntries).
  [[nodiscard]] std::unique_ptr<QMenu> ContextMenu();
  void SetMoreEntries(std::function<void(QMenu&)> addEntries);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] QByteArray CurrentPicture();

  QWidget& window_;
  TADOQuery& table_;
  TImage& image_;
  QLineEdit& nameBox_;
  QStringList importFilters_;
  std::unique_ptr<SavePictureDialog> saveDialog_;
  QString importFolder_;
  std::function<void(QMenu&)> addMoreEntries_;
  QString exportFolder_;
  QList<QUrl> draggedAddresses_;  // of the drag in progress
};
