#include "picturearea/picturefilewriter.h"

#include <QSaveFile>

#include "base/exception.h"
#include "base/fileerrors.h"

namespace {

[[noreturn]] void CannotCreate(const QString& path, const QString& reason) {
  throw Exception(EFCreateError(path).Message() + QStringLiteral(". ") + reason);
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes a temporary file beside the target and renames it over the target on
  // commit; without a commit it removes the temporary file. Writing in place where the folder
  // refuses new files would break the promise, so that fallback stays off.
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  // Unbuffered, a failing write (a full disk) shows at the write itself; a buffered one may
  // fail at the flush on commit, after which the part written would still be renamed.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    CannotCreate(path, file.errorString());
  }
  // A full disk first takes part of a write; only the next one fails, with the reason.
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 part = file.write(bytes.constData() + written, bytes.size() - written);
    if (part <= 0) break;
    written += part;
  }
  if (written != bytes.size() || !file.flush()) {
    // Cancelling replaces the reason ("No space left on device") by its own words.
    const QString reason = file.errorString();
    file.cancelWriting();
    CannotCreate(path, reason);
  }
  if (!file.commit()) CannotCreate(path, file.errorString());
}
