#pragma once

#include <QByteArray>
#include <QString>

// A file of the program's own for the values of a table's copy that do not stay in memory:
// opened without a name (O_TMPFILE) in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), or in the temporary folder where that cannot be, readable by the user alone. Having
// no name, it is gone as soon as it closes, and when the process ends however it ends. Values
// are only ever appended, then read back by place; reads may come from several threads.
class SpillFile {
 public:
  // Raises a clear error where no folder takes such a file.
  SpillFile();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Writes the bytes at the end and returns where they begin. Where the folder's disk has no
  // room for them, raises ENoRoomForSpill and writes nothing.
  [[nodiscard]] qint64 Append(const QByteArray& bytes);
  // The size bytes at offset, as Append wrote them.
  [[nodiscard]] QByteArray Read(qint64 offset, qint64 size) const;

  // The folder the file is in.
  [[nodiscard]] const QString& Folder() const { return folder_; }
  // The bytes the folder's disk has free now, beyond what this file holds.
  [[nodiscard]] qint64 FreeBytes() const;
  // The bytes written so far.
  [[nodiscard]] qint64 Size() const { return size_; }

 private:
  int fd_ = -1;
  QString folder_;
  qint64 size_ = 0;
};

// The disk of the spill file has no room for the next value.
struct ENoRoomForSpill {};
