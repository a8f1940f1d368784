#pragma once

#include <QString>

// What this user may do with a SQLite database file, asked of the file system (access(2),
// which answers for the user running the program) without opening anything: only the driver
// may open a database's files, since closing any descriptor of them drops the locks that the
// process holds on them.
enum class SqliteFileAccess {
  // The file can be written, and so can its folder, or the log and its index that another
  // program keeps there. Also where the file is not there (the driver says what that means).
  Writable,
  // Read-only, in a folder where SQLite can make the log and its index, or they are there.
  ReadOnly,
  // Read-only, in a folder that cannot be written and holds no log: a database in WAL mode
  // then opens only as a file nobody changes (SQLite's immutable), since SQLite can neither
  // make its log nor read the database without one.
  ReadOnlyWithoutLog,
};
[[nodiscard]] SqliteFileAccess SqliteFileAccessOf(const QString& path);

// The SQLite URI that opens the file at path with the query given ("mode=ro"): every
// character but letters, digits, "-._~" and "/" percent-encoded, so that none reads as part of
// the URI's syntax or of a connection string.
[[nodiscard]] QString SqliteFileUri(const QString& path, const QString& query);
