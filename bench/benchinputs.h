#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Files for the benchmarks, made once per process in a private temporary folder: photo-like
// JPEGs at quality 90, a bitmap of the same photo and a stored 300x300 picture.
class BenchInputs {
 public:
  static BenchInputs& Instance();

  // The path of a q90 JPEG of MakeTestPhoto(width, height), made on first use.
  [[nodiscard]] QString Jpeg(int width, int height);
  // The path of a 24-bit bitmap of MakeTestPhoto(width, height), made on first use.
  [[nodiscard]] QString Bitmap(int width, int height);
  // The bytes of a stored picture: a 6000x4000 photo fitted into 300x300 at quality 70.
  [[nodiscard]] const QByteArray& StoredPicture();

 private:
  BenchInputs() = default;
  [[nodiscard]] QString PathOf(int width, int height, const char* extension) const;

  QTemporaryDir folder_;
  QByteArray stored_;
};
