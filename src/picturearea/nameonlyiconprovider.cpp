/*
 * Picks list icons and type names from a file's name and kind, without reading contents; both
 * overrides look the type up by extension, and UseIn installs one shared provider.
 */
#include "picturearea/nameonlyiconprovider.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (!info.isFile()) return QFileIconProvider::icon(info.isDir() ? Folder : File);
  const QMimeType type = types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  QIcon themed = QIcon::fromTheme(type.iconName());
  // A theme without image-jpeg may still have image-x-generic; failing both, the plain file icon
  // stands in.
  if (themed.isNull()) themed = QIcon::fromTheme(type.genericIconName());
  return themed.isNull() ? QFileIconProvider::icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  // Folders, links and drives are told apart by their kind alone.
  if (!info.isFile()) return QFileIconProvider::type(info);
  const QMimeType type = types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

void NameOnlyIconProvider::UseIn(QFileDialog& dialog) {
  static NameOnlyIconProvider provider;
  // Comes first, since a native dialog would ignore the provider.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&provider);
}
