#pragma once

#include <QString>

#include "dataset/sql/databasefiles.h"

// What tells SQLite's own writes to a database file from a file copied over it in place. The
// file's header carries a change counter that every commit counts up in rollback-journal
// mode (and in WAL mode whenever a commit writes the first page); in WAL mode the file itself is
// written only by checkpoints, which the log's index records (how far the log was copied in,
// and its salts, new at every restart of the log). So the engine wrote the file when its header
// is a database's whose counter did not go back, and, in WAL mode, the index tells of a
// checkpoint since, or, in rollback-journal mode, the counter went up. The header and the index
// are read apart (ReadApart), never through a descriptor of this process.
[[nodiscard]] DatabaseFiles::Witness SqliteFileWitness(const QString& path, bool walMode);
