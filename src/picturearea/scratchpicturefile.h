#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// A private scratch copy of a picture's bytes, so that the picture loader can read them from a
// file: a new, uniquely named file in the user's temporary folder, created exclusively with
// mode 0600 and a ".jpg" ending (the ending selects the JPEG loader). It is removed when the
// object goes, on every path. A fixed name in a shared folder would let another user or a
// second copy of the program read, replace or block it.
class ScratchPictureFile {
 public:
  // Raises "Cannot create file %s" with the path tried when the file cannot be made or written.
  explicit ScratchPictureFile(const QByteArray& bytes);
  ScratchPictureFile(const ScratchPictureFile&) = delete;
  ScratchPictureFile& operator=(const ScratchPictureFile&) = delete;

  [[nodiscard]] QString Path() const;

  // Where new scratch files go, the unique part still open ("XXXXXX").
  [[nodiscard]] static QString PathPattern();

 private:
  QTemporaryFile file_;
};
