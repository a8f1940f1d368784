/*
 * Limits how many bytes concurrent decodes hold, with a counter under a mutex. Take blocks on the
 * condition variable until the request fits, adds it to held_ and hands back a Room, whose
 * destruction or overwriting subtracts the same amount and wakes the waiters. PictureDecodeMemory
 * builds the one shared instance on first call, with a budget from the environment variable or
 * from the physical memory and control group limits.
 */
#include "picture/decodememory.h"

#include <QFile>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kMostBudget = 512 * kMegabyte;

qint64 PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageBytes > 0 ? qint64(pages) * pageBytes : 0;
}

// The tightest memory.max of the process's control group and those above it (version 2);
// none where there is no limit or no such hierarchy.
qint64 ControlGroupLimit() {
  QFile membership(QStringLiteral("/proc/self/cgroup"));
  if (!membership.open(QIODevice::ReadOnly)) return 0;
  QString group;
  for (const QByteArray& line : membership.readAll().split('\n')) {
    if (line.startsWith("0::")) group = QString::fromUtf8(line.mid(3));
  }
  if (group.isEmpty()) return 0;
  qint64 tightest = 0;
  for (;;) {
    QFile limit(QStringLiteral("/sys/fs/cgroup") + group + QStringLiteral("/memory.max"));
    if (limit.open(QIODevice::ReadOnly)) {
      bool number = false;
      const qint64 bytes = limit.readAll().trimmed().toLongLong(&number);
      // An unlimited group holds the word max, which fails to parse and so leaves tightest alone.
      if (number && bytes > 0) tightest = tightest == 0 ? bytes : std::min(tightest, bytes);
    }
    if (group == QStringLiteral("/") || group.isEmpty()) return tightest;
    // Climbs one level: /a/b becomes /a, then /, whose own file is still tried before the return
    // above.
    group = group.left(std::max<qsizetype>(1, group.lastIndexOf(QLatin1Char('/'))));
  }
}

qint64 ProgramBudget() {
  bool named = false;
  const qint64 megabytes = qEnvironmentVariableIntValue("PIXHOLD_DECODE_BUDGET_MB", &named);
  if (named && megabytes > 0) return megabytes * kMegabyte;
  qint64 usable = PhysicalMemory();
  if (const qint64 limit = ControlGroupLimit(); limit > 0) {
    usable = usable > 0 ? std::min(usable, limit) : limit;
  }
  // 1 GB usable gives 256 MB; with 8 GB the quarter is 2 GB and the cap of 512 MB applies.
  return usable > 0 ? std::min(kMostBudget, usable / 4) : kMostBudget;
}

}  // namespace

DecodeMemory::Room::Room(Room&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeMemory::Room& DecodeMemory::Room::operator=(Room&& other) noexcept {
  if (this != &other) {
    GiveBack();
    memory_ = std::exchange(other.memory_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

DecodeMemory::Room::~Room() { GiveBack(); }

void DecodeMemory::Room::GiveBack() noexcept {
  if (memory_ == nullptr) return;
  {
    const std::lock_guard lock(memory_->mutex_);
    memory_->held_ -= bytes_;
  }
  // Wakes every waiter, since each may need a different amount.
  memory_->freed_.notify_all();
  memory_ = nullptr;
}

DecodeMemory::Room DecodeMemory::Take(qint64 bytes) {
  std::unique_lock lock(mutex_);
  // Without held_ == 0 a request above the budget would wait forever.
  freed_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= budget_; });
  held_ += bytes;
  mostHeld_ = std::max(mostHeld_, held_);
  return Room(*this, bytes);
}

qint64 DecodeMemory::MostHeld() const {
  const std::lock_guard lock(mutex_);
  return mostHeld_;
}

DecodeMemory& PictureDecodeMemory() {
  static DecodeMemory memory(ProgramBudget());
  return memory;
}
