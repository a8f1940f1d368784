/*
 * Feeds arbitrary bytes to two SQLite text helpers and aborts when a result fails an independent
 * check. Blob literals are decoded a second, simpler way and compared; file URIs are taken apart
 * and decoded back to the path.
 */
#include "sqlitefuzzpaths.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "dataset/engines/sqliteblobliteral.h"
#include "dataset/engines/sqlitefileaccess.h"

namespace {

// The plain reading of a blob literal the vectorised decoder must agree with.
std::optional<QByteArray> PlainBlobFromLiteral(const QByteArray& text) {
  // With fewer than three characters, the single quote in X' would count as both the opening and
  // the closing one.
  if (text.size() < 3 || (text[0] != 'X' && text[0] != 'x') || text[1] != '\'' ||
      !text.endsWith('\'')) {
    return std::nullopt;
  }
  const QByteArray digits = text.mid(2, text.size() - 3);
  if (digits.size() % 2 != 0) return std::nullopt;
  // fromHex skips characters that are not hex digits, so they have to be refused first.
  for (const char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return QByteArray::fromHex(digits);
}

}  // namespace

// Refusal by both decoders is agreement; refusal by one against an empty blob is not.
QString RunSqliteBlobLiteralPath(const QByteArray& bytes) {
  if (SqliteBlobFromLiteral(bytes) != PlainBlobFromLiteral(bytes)) {
    std::fprintf(stderr, "blob literal %s decoded otherwise\n", bytes.toHex().constData());
    std::abort();
  }
  return {};
}

QString RunSqliteFileUriPath(const QByteArray& bytes) {
  // A path holds no NUL (the kernel ends it there); the rest of the text is taken as it is.
  const QString path = QString::fromUtf8(bytes).remove(QChar(0));
  if (path.isEmpty()) return {};
  const QString query = QStringLiteral("mode=ro");
  const QString uri = SqliteFileUri(path, query);
  // For /a, file:/a?mode=ro has 15 characters, and 15 - 5 - 7 - 1 leaves 2.
  const QString encoded = uri.mid(5, uri.size() - 5 - query.size() - 1);
  const bool framed = uri.startsWith(QLatin1String("file:")) &&
                      uri.endsWith(QLatin1Char('?') + query) && uri.size() > 6 + query.size();
  // A letter beyond ASCII fails unless percent-encoded.
  const bool plain = std::all_of(encoded.begin(), encoded.end(), [](QChar c) {
    return c.isLetterOrNumber() ? c.unicode() < 0x80 : QStringLiteral("-._~/%").contains(c);
  });
  const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
  if (!framed || !plain || decoded != QFileInfo(path).absoluteFilePath()) {
    std::fprintf(stderr, "path %s gives URI %s\n", path.toUtf8().toHex().constData(),
                 uri.toUtf8().constData());
    std::abort();
  }
  return {};
}
