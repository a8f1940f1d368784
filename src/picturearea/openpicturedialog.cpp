/*
 * Runs a modal file dialog with a preview and remembers the confirmed choice. Execute builds a
 * fresh dialog each time, Prepare fills it from the stored filter, index and file name, and only
 * acceptance writes the last two back.
 */
#include "picturearea/openpicturedialog.h"

#include <QFileDialog>

#include <algorithm>

#include "base/exceptionsink.h"
#include "picturearea/filenamedialog.h"
#include "picturearea/previewpanel.h"

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : parent_(parent) {}

void TOpenPictureDialog::SetFilter(const QString& filter) { filter_ = filter; }

const QString& TOpenPictureDialog::Filter() const { return filter_; }

void TOpenPictureDialog::SetFilterIndex(int index) { filterIndex_ = index; }

int TOpenPictureDialog::FilterIndex() const { return filterIndex_; }

const QString& TOpenPictureDialog::FileName() const { return fileName_; }

QStringList TOpenPictureDialog::NameFilters() const {
  const QStringList parts = filter_.split(QLatin1Char('|'));
  QStringList filters;
  // Parts go in pairs, and a last description without patterns is dropped:
  // "Bitmaps|*.bmp;*.dib|All|*.*" gives "Bitmaps (*.bmp *.dib)" and "All (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "*.*" means every file, also one without a dot in its name.
    std::replace(patterns.begin(), patterns.end(), QStringLiteral("*.*"), QStringLiteral("*"));
    filters.push_back(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')'));
  }
  return filters;
}

void TOpenPictureDialog::Prepare(FileNameDialog& dialog, const DatabaseFiles& databaseFiles) const {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name of a missing file is accepted
  dialog.setSizeGripEnabled(true);
  const QStringList filters = NameFilters();
  dialog.setNameFilters(filters);
  // From one-based to zero-based: 0 and 1 both give 0, 3 gives 2. An index past the end selects
  // nothing here.
  const int index = std::max(filterIndex_, 1) - 1;
  if (index < filters.size()) dialog.selectNameFilter(filters[index]);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);

  // The dialog is the parent and deletes the panel.
  auto* preview = new PreviewPanel(&dialog);
  // Must precede the first ShowFile, so that the preview already knows which files not to open.
  preview->SetDatabaseFiles(databaseFiles);
  dialog.AddSidePanel(*preview);
  QObject::connect(&dialog, &FileNameDialog::ShownFileChanged, preview,
                   [preview](const QString& path) { Guarded([&] { preview->ShowFile(path); }); });
  preview->ShowFile(fileName_);
}

bool TOpenPictureDialog::Execute(const DatabaseFiles& databaseFiles) {
  FileNameDialog dialog(parent_);
  Prepare(dialog, databaseFiles);
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenFile().isEmpty()) return false;
  fileName_ = QDir::toNativeSeparators(dialog.ChosenFile());
  // Back to one-based; a filter not found gives -1 + 1 = 0, which Prepare takes as the first.
  filterIndex_ = static_cast<int>(NameFilters().indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}
