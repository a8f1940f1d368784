#include "dataset/engines/sqlitefilewitness.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

#include "dataset/sql/readapart.h"

namespace {

constexpr int kHeaderSize = 100;
constexpr int kChangeCounterAt = 24;  // big-endian, in the header
// The log's index in the machine's byte order: the salts of its header, how far the log was
// copied into the file, and how far a checkpoint tried.
constexpr int kSaltsAt = 32;
constexpr int kSaltsSize = 8;
constexpr int kBackfillAt = 96;
constexpr int kBackfillAttemptedAt = 128;
constexpr int kIndexRead = kBackfillAttemptedAt + 4;

const QByteArray kMagic("SQLite format 3\0", 16);

quint32 ChangeCounter(const QByteArray& header) {
  return qFromBigEndian<quint32>(header.constData() + kChangeCounterAt);
}

// The words of the index that a checkpoint changes.
QByteArray CheckpointWords(const QByteArray& index) {
  return index.mid(kSaltsAt, kSaltsSize) + index.mid(kBackfillAt, 4) +
         index.mid(kBackfillAttemptedAt, 4);
}

}  // namespace

DatabaseFiles::Witness SqliteFileWitness(const QString& path, bool walMode) {
  DatabaseFiles::Witness witness;
  witness.read = [path, walMode]() -> std::optional<QByteArray> {
    std::optional<QByteArray> header = ReadApart(path, kHeaderSize);
    if (!header || header->size() != kHeaderSize) return std::nullopt;
    if (!walMode) return header;
    const std::optional<QByteArray> index = ReadApart(path + QStringLiteral("-shm"), kIndexRead);
    if (!index || index->size() != kIndexRead) return std::nullopt;
    return *header + *index;
  };
  witness.engineWrote = [walMode](const QByteArray& before, const QByteArray& now) {
    if (!now.startsWith(kMagic) || !before.startsWith(kMagic)) return false;
    // Counted modulo 2^32: half the range ahead is up, the other half back.
    const quint32 ahead = ChangeCounter(now) - ChangeCounter(before);
    if (ahead >= 0x80000000u) return false;
    if (!walMode) return ahead > 0;
    return CheckpointWords(before.mid(kHeaderSize)) != CheckpointWords(now.mid(kHeaderSize));
  };
  return witness;
}
