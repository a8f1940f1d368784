#pragma once

#include <QString>

#include <functional>

// The tests run as root, for whom file and folder permissions do not count: a step whose
// outcome depends on them runs here, in a child process as the unprivileged user nobody (when
// the tests do not run as root, as the user running them).

// Runs work in a forked child and returns the text it returned, or what it raised ("raised:
// " and the message), or why the child could not run it. The child copies the process as it is
// and leaves without cleaning up: the caller must hold no connection to a SQLite file that the
// work opens (SQLite's record of the files it has open is copied with the rest), nor any lock.
[[nodiscard]] QString RunAsNobody(const std::function<QString()>& work);

// Makes the user that the child runs as the owner of a file it must be able to write (the
// driver manager reads a user's odbc.ini only where that user may also write it). False when
// that fails.
[[nodiscard]] bool GiveToChild(const QString& path);
