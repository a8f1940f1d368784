#pragma once

#include <QByteArray>
#include <QVariant>

// The SHA-256 digest of a long binary value as the engines compute it of the stored one
// (PostgreSQL's sha256(), MariaDB's SHA2(x, 256)): comparing digests tells whether a picture is
// still the one read without sending it up again. NULL of binary type for NULL.
[[nodiscard]] QVariant Sha256Of(const QVariant& value);
