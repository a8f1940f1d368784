#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Counts the entropy-coded bytes of a JPEG stream fed in pieces: the bytes of its scans, not
// those of its marker segments (tables, comments, application data), the bytes between
// markers that a decoder passes over, or anything after the end-of-image marker. A file
// padded with a large comment holds few pixels' worth of data, and only this count says so.
class JpegEntropyBytes {
 public:
  void Feed(const std::uint8_t* bytes, std::size_t count);
  [[nodiscard]] qint64 Count() const { return count_; }

 private:
  enum class State { Outside, Marker, LengthHigh, LengthLow, Segment, Scan, ScanMarker, Ended };

  void Step(std::uint8_t byte);
  void MarkerCode(std::uint8_t code);

  State state_ = State::Outside;
  std::uint8_t marker_ = 0;
  std::size_t segmentLeft_ = 0;
  qint64 count_ = 0;
};

class QByteArray;
class QIODevice;

// The count over a whole stream, stopping early once it reaches enough: a real photo shows
// its few kilobytes' worth at once, so only a padded file is read to its end.
[[nodiscard]] qint64 CountJpegEntropyBytes(const QByteArray& stream, qint64 enough);
// The same for the stream in device from offset from on; device, which must be
// random-access, is left where it was. A failed read raises "Stream read error".
[[nodiscard]] qint64 CountJpegEntropyBytes(QIODevice& device, qint64 from, qint64 enough);
