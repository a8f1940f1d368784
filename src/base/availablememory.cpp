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

// The files of a memory control group, in version 2 or 1 of the interface.
struct GroupFiles {
  const char* root;
  const char* limit;
  const char* usage;
  // The keys in memory.stat of the page cache of files that the group's usage counts: the
  // kernel gives it back under the limit, so it is room too (a table's pictures read from a
  // file, or written to the copy's, fill it).
  const char* activeFiles;
  const char* inactiveFiles;
};
constexpr GroupFiles kVersion2 = {"/sys/fs/cgroup", "/memory.max", "/memory.current", "active_file",
                                  "inactive_file"};
constexpr GroupFiles kVersion1 = {"/sys/fs/cgroup/memory", "/memory.limit_in_bytes",
                                  "/memory.usage_in_bytes", "total_active_file",
                                  "total_inactive_file"};

qint64 FileCache(const QString& folder, const GroupFiles& files) {
  const std::optional<QByteArray> stat = FileText(folder + QStringLiteral("/memory.stat"));
  if (!stat) return 0;
  qint64 cache = 0;
  for (const QByteArray& line : stat->split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 2 && (parts[0] == files.activeFiles || parts[0] == files.inactiveFiles)) {
      cache += parts[1].toLongLong();
    }
  }
  return cache;
}

// The least room under a limit of the group at path and each group above it.
qint64 GroupsAvailable(QString path, const GroupFiles& files) {
  qint64 least = kUnlimited;
  for (;;) {
    const QString folder = QLatin1String(files.root) + path;
    const std::optional<qint64> limit = BytesIn(folder + QLatin1String(files.limit));
    const std::optional<qint64> usage = BytesIn(folder + QLatin1String(files.usage));
    if (limit && usage) {
      const qint64 used = *usage - FileCache(folder, files);
      least = std::min(least, std::max<qint64>(0, *limit - used));
    }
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
      least = std::min(least, GroupsAvailable(path, kVersion2));
    } else if (parts[1].split(',').contains("memory")) {
      least = std::min(least, GroupsAvailable(path, kVersion1));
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
