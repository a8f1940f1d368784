/*
 * Hashes a value's bytes into 64 hex characters; null stays null, but empty bytes still get a
 * digest.
 */
#include "dataset/engines/valuedigest.h"

#include <QCryptographicHash>

QVariant Sha256HexOf(const QVariant& value) {
  if (value.isNull()) return QVariant(QMetaType::fromType<QString>());
  return QString::fromLatin1(
      QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha256).toHex());
}
