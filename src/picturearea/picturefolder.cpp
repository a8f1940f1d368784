/*
 * Expands dropped or chosen paths into a flat file list, and supplies the check and the text for a
 * folder that yields nothing.
 */
#include "picturearea/picturefolder.h"

#include <QDir>
#include <QFileInfo>

#include "picturearea/droppedpicturefile.h"

QStringList WithFoldersOpened(const QStringList& paths) {
  QStringList files;
  for (const QString& path : paths) {
    if (!QFileInfo(path).isDir()) {
      // A path that is no folder passes unfiltered, even if it does not exist;
      // IsDroppablePictureFile judges only a folder's entries.
      files.push_back(path);
      continue;
    }
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::Files)) {
      const QString file = folder.filePath(name);
      if (IsDroppablePictureFile(file)) files.push_back(file);
    }
  }
  return files;
}

bool NamesFolder(const QStringList& paths) {
  return std::any_of(paths.begin(), paths.end(),
                     [](const QString& path) { return QFileInfo(path).isDir(); });
}

QString NoPicturesIn(const QString& folder) {
  return QStringLiteral("The folder %1 holds no picture files").arg(folder);
}
