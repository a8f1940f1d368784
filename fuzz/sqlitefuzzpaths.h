#pragma once

#include <QByteArray>
#include <QString>

// The ways outside text reaches the SQLite dialect's own readers, each checked against a
// plain reading of the same text; as in fuzzpaths.h, each returns an empty text or aborts.

// Decodes the bytes as the driver's text of a blob in a SQLite database and aborts when the
// result differs from a plain decode of the same literal: bytes for a literal X'…' of an even
// number of hex digits (either case), none for anything else.
[[nodiscard]] QString RunSqliteBlobLiteralPath(const QByteArray& bytes);

// The bytes, as UTF-8, taken as a database file's path: aborts when its SQLite URI holds a
// character outside the encoded set or does not decode to the file's absolute path.
[[nodiscard]] QString RunSqliteFileUriPath(const QByteArray& bytes);
