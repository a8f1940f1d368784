#include "picturefilewriter.h"

#include <QSaveFile>

#include "exception.h"
#include "fileerrors.h"

namespace {

[[noreturn]] void CannotCreate(const QString& path, const QSaveFile& file) {
  throw Exception(EFCreateError(path).Message() + QStringLiteral(". ") + file.errorString());
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes a temporary file beside the target and renames it over the target on
  // commit; without a commit it removes the temporary file. Writing in place where the folder
  // refuses new files would break the promise, so that fallback stays off.
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) CannotCreate(path, file);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    CannotCreate(path, file);
  }
  if (!file.commit()) CannotCreate(path, file);
}
