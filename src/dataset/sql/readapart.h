#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first bytes of a file (up to length), read by a short-lived child process of this one;
// nullopt when the file cannot be opened or the child fails. A database's locks are POSIX
// locks, owned by the process: were this process to open and close a descriptor of the file,
// it would drop its own locks on it, while the child's descriptor and its closing touch only
// the child's (none; locks are not inherited).
[[nodiscard]] std::optional<QByteArray> ReadApart(const QString& path, int length);
