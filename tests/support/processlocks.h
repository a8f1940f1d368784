#pragma once

#include <QStringList>

// The POSIX and other file locks that a process holds, as /proc/locks lists them (kind, mode,
// device and inode, range; one line each, sorted, without the kernel's running numbers).
// SQLite keeps its locks this way, and a process that closes any descriptor of a locked file
// loses all of its locks on it: compare the lists before and after to see that none was lost.
[[nodiscard]] QStringList ProcessLocks(qint64 pid);
