#pragma once

#include <QVariant>

// The SHA-256 digest of a long binary value in lower-case hex, as the engines give it of the
// stored one (MariaDB's SHA2(x, 256), PostgreSQL's encode(sha256(x), 'hex')): comparing digests
// tells whether a picture is still the one read without sending it up again. Text, because
// drivers send a text parameter with the statement, where a binary one may cost them a round
// trip to learn its type. NULL of text type for NULL.
[[nodiscard]] QVariant Sha256HexOf(const QVariant& value);
