#include "picture/devicebytes.h"

#include <QIODevice>

#include <algorithm>

#include "base/fileerrors.h"

DeviceBytes::DeviceBytes(QIODevice& device)
    : device_(device), start_(device.pos()), size_(std::max<qint64>(device.size() - start_, 0)) {}

void DeviceBytes::Read(qint64 offset, std::span<std::uint8_t> into) {
  const auto count = static_cast<qint64>(into.size());
  if (offset < 0 || count > size_ - offset || !device_.seek(start_ + offset)) throw EReadError();
  // A device may hand out fewer bytes than asked for at a time; none at all is a failure (the
  // file changed under us, or the disk failed).
  for (qint64 done = 0; done < count;) {
    const qint64 read = device_.read(reinterpret_cast<char*>(into.data()) + done, count - done);
    if (read <= 0) throw EReadError();
    done += read;
  }
}
