#include "base/availablememory.h"

#include "base/exception.h"
#include "base/sizetext.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max();

std::optional<QByteArray> FileText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().trimmed();
}

// A number of bytes in the file; none where the file is missing or says "max".
std::optional<qint64> BytesIn(const QString& path) {
  const std::optional<QByteArray> text = FileText(path);
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 bytes = text->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return bytes;
}

qint64 SystemAvailable() {
  const std::optional<QByteArray> info = FileText(QStringLiteral("/proc/meminfo"));
  if (!info) return kUnlimited;
  for (const QByteArray& line : info->split('\n')) {
    if (!line.startsWith("MemAvailable:")) continue;
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 2) return parts[1].toLongLong() * 1024;
  }
  return kUnlimited;
}

// The least room under a limit of the group at path (below root) and each group above it.
qint64 GroupsAvailable(const QString& root, QString path, const QString& limitFile,
                       const QString& usageFile) {
  qint64 least = kUnlimited;
  for (;;) {
    const QString folder = root + path;
    const std::optional<qint64> limit = BytesIn(folder + limitFile);
    const std::optional<qint64> usage = BytesIn(folder + usageFile);
    if (limit && usage) least = std::min(least, std::max<qint64>(0, *limit - *usage));
    if (path.isEmpty() || path == QLatin1String("/")) break;
    path.truncate(std::max<qsizetype>(0, path.lastIndexOf(QLatin1Char('/'))));
  }
  return least;
}

qint64 CgroupAvailable() {
  const std::optional<QByteArray> groups = FileText(QStringLiteral("/proc/self/cgroup"));
  if (!groups) return kUnlimited;
  qint64 least = kUnlimited;
  for (const QByteArray& line : groups->split('\n')) {
    const QList<QByteArray> parts = line.split(':');
    if (parts.size() < 3) continue;
    const QString path = QString::fromUtf8(parts.mid(2).join(':'));
    if (parts[0] == "0" && parts[1].isEmpty()) {
      least = std::min(
          least, GroupsAvailable(QStringLiteral("/sys/fs/cgroup"), path,
                                 QStringLiteral("/memory.max"), QStringLiteral("/memory.current")));
    } else if (parts[1].split(',').contains("memory")) {
      least = std::min(least, GroupsAvailable(QStringLiteral("/sys/fs/cgroup/memory"), path,
                                              QStringLiteral("/memory.limit_in_bytes"),
                                              QStringLiteral("/memory.usage_in_bytes")));
    }
  }
  return least;
}

}  // namespace

qint64 AvailableMemory() { return std::min(SystemAvailable(), CgroupAvailable()); }

void CheckRoomInMemory(qint64 bytes) {
  const qint64 left = AvailableMemory();
  if (bytes <= left) return;
  throw Exception(QStringLiteral("A single value of %1 is larger than the %2 of memory the "
                                 "program has left, so it cannot be read")
                      .arg(SizeText(bytes), SizeText(left, bytes)));
}
