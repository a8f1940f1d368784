#pragma once

#include <QtGlobal>

#include <cstdint>
#include <span>

class QIODevice;

// The bytes of a device from its position when this is made to its end: how many there are,
// and reads of exact ranges of them by offset, in any order, so that a reader takes only the
// parts of a file that it needs. A read that the device cannot complete raises "Stream read
// error".
class DeviceBytes {
 public:
  explicit DeviceBytes(QIODevice& device);

  [[nodiscard]] qint64 Size() const { return size_; }
  // Fills into with the bytes from offset on.
  void Read(qint64 offset, std::span<std::uint8_t> into);

 private:
  QIODevice& device_;
  qint64 start_;
  qint64 size_;
};
