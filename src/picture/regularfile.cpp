#include "picture/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fileerrors.h"

void OpenRegularFile(QFile& file, const QString& path) {
  const int descriptor =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) throw EFOpenError(path);
  struct stat status {};
  // Reads of a regular file never wait; the flag only kept the open from waiting.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    throw EFOpenError(path);
  }
}
