/*
 * Hashes the value's bytes; a null variant returns early, as hashing it would give the digest of
 * empty input.
 */
#include "valuedigest.h"

#include <QCryptographicHash>

QVariant Sha256Of(const QVariant& value) {
  if (value.isNull()) return QVariant(QMetaType::fromType<QByteArray>());
  return QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha256);
}
