#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>
#include <utility>
#include <vector>

// The files of an open database that live on this machine (an SQLite file and its
// companions), known by their paths and by the device and inode of each file: nothing is ever
// opened to find out. Two things depend on them. The engine's locks are POSIX locks, which
// this process drops on a file whenever it closes any descriptor of that file, so nothing but
// the driver may open one of them (Holds). And a file replaced or deleted under the open
// connection takes the connection's writes nowhere, so each write first checks that the paths
// still name the files that were opened (StillAtTheirPaths). A database on a server has none.
class DatabaseFiles {
 public:
  DatabaseFiles() = default;
  // held: the files the connection keeps open, the database file first, recorded as they are
  // now; passing: files that come and go while it works (a rollback journal), matched as
  // they are when asked.
  DatabaseFiles(const QStringList& held, QStringList passing);

  // The database file's path; empty when there are none.
  [[nodiscard]] QString MainPath() const;

  // Whether path (links followed) names one of the files, as recorded or as the paths name
  // them now.
  [[nodiscard]] bool Holds(const QString& path) const;
  // Whether every held path still names the file recorded there.
  [[nodiscard]] bool StillAtTheirPaths() const;
  // Whether the database file's path still names the file recorded there (its content may
  // have been written over all the same).
  [[nodiscard]] bool MainStillAtItsPath() const;

  // Notes the database file's time of change and size as they are now, as this process's own
  // writes leave them.
  void NoteMainWritten();
  // Whether the database file changed since it was recorded or noted: someone else wrote it.
  [[nodiscard]] bool MainChangedSinceNoted() const;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };
  [[nodiscard]] static std::optional<Identity> IdentityAt(const QString& path);
  struct Stamp {
    qint64 modifiedNanoseconds;
    qint64 size;
    bool operator==(const Stamp&) const = default;
  };
  [[nodiscard]] static std::optional<Stamp> StampAt(const QString& path);

  // Per held path the file there at the time of recording (none: it had none yet).
  std::vector<std::pair<QString, std::optional<Identity>>> held_;
  QStringList passing_;
  std::optional<Stamp> mainStamp_;
};
