#pragma once

#include <QString>

#include <functional>

// Runs work in a forked child, after prepare has changed what the child may do or see, and
// returns the text work returned, or what it raised ("raised: " and the message), or refusal
// when prepare failed, or why the child could not run. The child copies the process as it is
// and leaves without cleaning up: the caller must hold no connection to a SQLite file that the
// work opens (SQLite's record of the files it has open is copied with the rest), nor any lock.
[[nodiscard]] QString RunInChild(const std::function<bool()>& prepare, const QString& refusal,
                                 const std::function<QString()>& work);

// Runs work in a child whose file system view has no /proc (a mount namespace of its own, as
// root only): the process's descriptors cannot be named there. Says why not otherwise.
[[nodiscard]] QString RunWithoutProcFiles(const std::function<QString()>& work);
