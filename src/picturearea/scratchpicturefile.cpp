/*
 * Does all the work in the constructor: it opens a uniquely named file, writes the bytes and
 * closes it, so a finished object stands for a complete file that others can open by its path.
 */
#include "picturearea/scratchpicturefile.h"

#include <QDir>

#include "base/fileerrors.h"

QString ScratchPictureFile::PathPattern() {
  return QDir(QDir::tempPath()).filePath(QStringLiteral("pixhold-picture-XXXXXX.jpg"));
}

ScratchPictureFile::ScratchPictureFile(const QByteArray& bytes) : file_(PathPattern()) {
  // QTemporaryFile creates with O_EXCL and owner-only permissions.
  if (!file_.open()) throw EFCreateError(QDir::toNativeSeparators(file_.fileTemplate()));
  // The flush pushes buffered bytes out, so a full disk shows up here.
  const bool written = file_.write(bytes) == bytes.size() && file_.flush();
  const QString path = file_.fileName();  // also gives an unnamed file its name
  file_.close();
  if (!written || path.isEmpty()) throw EFCreateError(QDir::toNativeSeparators(path));
}

QString ScratchPictureFile::Path() const { return file_.fileName(); }
