#include "picturecommands.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>

#include "adoquery.h"
#include "exceptionsink.h"
#include "field.h"
#include "fileerrors.h"
#include "image.h"
#include "loadpicturecommand.h"
#include "nameonlyiconprovider.h"
#include "picturefilewriter.h"
#include "pictureimport.h"
#include "picturemimedata.h"
#include "savepicturedialog.h"

namespace {

const QKeySequence kPasteKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
const QKeySequence kCopyKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence kSaveKeys(Qt::CTRL | Qt::Key_S);
const QKeySequence kImportKeys(Qt::CTRL | Qt::Key_I);

const QMimeData* ClipboardData() { return QGuiApplication::clipboard()->mimeData(); }

bool IsDragEvent(const QEvent* event) {
  return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop;
}

}  // namespace

PictureCommands::PictureCommands(QWidget& window, TADOQuery& table, TImage& image,
                                 QLineEdit& nameBox, QStringList importFilters)
    : QObject(&window),
      window_(window),
      table_(table),
      image_(image),
      nameBox_(nameBox),
      importFilters_(std::move(importFilters)),
      saveDialog_(std::make_unique<SavePictureDialog>(&window)) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
  nameBox.installEventFilter(this);

  image.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&image, &QWidget::customContextMenuRequested, this, [this](const QPoint& place) {
    Guarded([&] { ContextMenu()->exec(image_.mapToGlobal(place)); });
  });

  AddShortcut(kPasteKeys, &PictureCommands::Paste);
  AddShortcut(kCopyKeys, &PictureCommands::Copy);
  AddShortcut(kSaveKeys, &PictureCommands::SaveAs);
  AddShortcut(kImportKeys, &PictureCommands::Import);
}

PictureCommands::~PictureCommands() = default;

void PictureCommands::AddShortcut(const QKeySequence& keys, void (PictureCommands::*command)()) {
  auto* shortcut = new QShortcut(keys, &window_);
  connect(shortcut, &QShortcut::activated, this,
          [this, command] { Guarded([&] { (this->*command)(); }); });
}

std::unique_ptr<QMenu> PictureCommands::ContextMenu() {
  auto menu = std::make_unique<QMenu>(&image_);
  menu->setAccessibleName(QStringLiteral("Picture commands"));
  const auto add = [&](const char* text, const QKeySequence& keys, bool enabled,
                       void (PictureCommands::*command)()) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    // Shown beside the text; the window's own shortcut does the work.
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this,
            [this, command] { Guarded([&] { (this->*command)(); }); });
  };
  add(kPasteText, kPasteKeys, CanPaste(), &PictureCommands::Paste);
  add(kCopyText, kCopyKeys, HasPicture(), &PictureCommands::Copy);
  add(kSaveText, kSaveKeys, HasPicture(), &PictureCommands::SaveAs);
  add(kImportText, kImportKeys, CanAddRecords(), &PictureCommands::Import);
  if (addMoreEntries_) addMoreEntries_(*menu);
  return menu;
}

void PictureCommands::SetMoreEntries(std::function<void(QMenu&)> addEntries) {
  addMoreEntries_ = std::move(addEntries);
}

bool PictureCommands::CanAddRecords() const { return table_.Active() && table_.CanModify(); }

bool PictureCommands::CanPaste() {
  if (!CanAddRecords()) return false;
  const Field* picture = table_.FindField(QStringLiteral("Pic"));
  return picture != nullptr && !picture->ReadOnly() && CanPastePictureFrom(ClipboardData());
}

bool PictureCommands::HasPicture() { return !CurrentPicture().isEmpty(); }

QByteArray PictureCommands::CurrentPicture() {
  if (!table_.Active()) return {};
  const Field* picture = table_.FindField(QStringLiteral("Pic"));
  return picture != nullptr ? picture->AsBytes() : QByteArray();
}

void PictureCommands::Paste() {
  const QMimeData* data = ClipboardData();
  if (const QStringList files = LocalFilesIn(data); !files.isEmpty()) {
    Drop(files);
  } else if (data != nullptr && data->hasImage()) {
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    PutPictureIntoRecord(table_, image_, [&] { return FitBitmapForRecord(picture); });
  }
}

void PictureCommands::Copy() {
  const QByteArray picture = CurrentPicture();
  if (picture.isEmpty()) return;
  QGuiApplication::clipboard()->setMimeData(StoredPictureMimeData(picture).release());
}

void PictureCommands::SaveAs() {
  const QByteArray picture = CurrentPicture();
  if (picture.isEmpty()) return;
  // The name as the box shows it, typed but not yet written into the record or not.
  const QString path = saveDialog_->Execute(ProposedPictureFileName(nameBox_.text()));
  if (path.isEmpty()) return;
  // Put in place of the database file, the picture would take the table's data away.
  if (table_.OpenFiles().Holds(path)) throw EFCreateError(path);
  WriteFileAtomically(path, picture);
}

void PictureCommands::Import() {
  QFileDialog dialog(&window_);
  NameOnlyIconProvider::UseIn(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setWindowTitle(QStringLiteral("Import pictures"));
  dialog.setNameFilters(importFilters_);
  if (!importFolder_.isEmpty()) dialog.setDirectory(importFolder_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  importFolder_ = dialog.directory().absolutePath();
  ImportPictures(dialog.selectedFiles(), table_, image_, &window_);
}

void PictureCommands::Drop(const QStringList& files) {
  if (files.size() == 1) {
    PutFileIntoRecord(files.constFirst(), table_, image_);
  } else if (files.size() > 1) {
    ImportPictures(files, table_, image_, &window_);
  }
}

bool PictureCommands::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (!IsDragEvent(event)) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QStringList files = LocalFilesIn(drop->mimeData());
  if (files.isEmpty()) return false;  // text for the name box, or nothing of ours
  drop->acceptProposedAction();
  if (event->type() == QEvent::Drop) {
    // The drag's source waits for the drop to end; the load or import, with any box it opens,
    // runs after that.
    QMetaObject::invokeMethod(
        this, [this, files] { Guarded([&] { Drop(files); }); }, Qt::QueuedConnection);
  }
  return true;
}
