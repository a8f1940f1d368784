/*
 * Counts the scan bytes of a JPEG stream with a state machine that survives any split between Feed
 * calls. Feed takes segment bodies and runs of scan data in bulk and hands single bytes to Step,
 * which follows markers and lengths; MarkerCode picks the state after a marker. The two
 * CountJpegEntropyBytes functions feed it in chunks, from memory or from a device, until the count
 * reaches enough or the data ends.
 */
#include "picture/jpegentropybytes.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fileerrors.h"

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr qint64 kReadChunk = 256 * 1024;

// Markers that stand alone, without a length: SOI, restarts and TEM.
[[nodiscard]] bool StandsAlone(std::uint8_t code) {
  return code == 0xD8 || (code >= 0xD0 && code <= 0xD7) || code == 0x01;
}

}  // namespace

void JpegEntropyBytes::Feed(const std::uint8_t* bytes, std::size_t count) {
  const std::uint8_t* const end = bytes + count;
  while (bytes < end) {
    // The long runs, segment bodies and scan data, go in one piece.
    if (state_ == State::Segment) {
      // Takes the rest of the segment or of this piece, whichever is shorter, so a body may span
      // several calls.
      const std::size_t taken = std::min(segmentLeft_, static_cast<std::size_t>(end - bytes));
      bytes += taken;
      segmentLeft_ -= taken;
      // The body of a start-of-scan segment is only the scan's header; the entropy-coded data
      // follows it directly.
      if (segmentLeft_ == 0) state_ = marker_ == kStartOfScan ? State::Scan : State::Outside;
      continue;
    }
    if (state_ == State::Scan) {
      const auto* marker = static_cast<const std::uint8_t*>(
          std::memchr(bytes, 0xFF, static_cast<std::size_t>(end - bytes)));
      const std::uint8_t* const stop = marker == nullptr ? end : marker;
      // Counts everything before the 0xFF; the 0xFF itself goes to Step, which needs the byte
      // after it to tell data from a marker.
      count_ += stop - bytes;
      bytes = stop;
      if (marker == nullptr) continue;
    }
    if (state_ == State::Ended) return;
    Step(*bytes++);
  }
}

void JpegEntropyBytes::Step(std::uint8_t byte) {
  switch (state_) {
    case State::Outside:
      if (byte == 0xFF) state_ = State::Marker;
      break;
    case State::Marker:
      // Repeated 0xFF bytes are fill before the code, so the state stays.
      if (byte != 0xFF) MarkerCode(byte);
      break;
    case State::LengthHigh:
      segmentLeft_ = std::size_t{byte} << 8;
      state_ = State::LengthLow;
      break;
    case State::LengthLow:
      // The length is big-endian: bytes 0x01 0x0A give 266, which leaves a body of 264. A length
      // below 2 counts as an empty body.
      segmentLeft_ |= byte;
      // The length counts its own two bytes.
      segmentLeft_ = segmentLeft_ < 2 ? 0 : segmentLeft_ - 2;
      state_ = segmentLeft_ > 0 ? State::Segment
                                : (marker_ == kStartOfScan ? State::Scan : State::Outside);
      break;
    case State::Scan:  // at a 0xFF
      // Counted provisionally: 0xFF 0x00 adds two bytes in all, while 0xFF 0xD9 adds none because
      // the next step takes this one back.
      ++count_;
      state_ = State::ScanMarker;
      break;
    case State::ScanMarker:
      if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
        ++count_;  // a stuffed data byte or a restart marker: the scan goes on
        state_ = State::Scan;
      } else if (byte == 0xFF) {
        ++count_;  // fill
      } else {
        --count_;  // the 0xFF began a marker that ends the scan
        MarkerCode(byte);
      }
      break;
    case State::Segment:
    case State::Ended:
      break;
  }
}

void JpegEntropyBytes::MarkerCode(std::uint8_t code) {
  if (code == kEndOfImage) {
    state_ = State::Ended;
  } else if (code == 0x00 || StandsAlone(code)) {
    // No length follows, so the search for the next 0xFF resumes at once.
    state_ = State::Outside;
  } else {
    marker_ = code;
    state_ = State::LengthHigh;
  }
}

qint64 CountJpegEntropyBytes(const QByteArray& stream, qint64 enough) {
  JpegEntropyBytes counter;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.constData());
  // The limit is checked between chunks, so the result can exceed enough by up to a chunk.
  for (qint64 at = 0; at < stream.size() && counter.Count() < enough; at += kReadChunk) {
    counter.Feed(bytes + at, static_cast<std::size_t>(std::min(kReadChunk, stream.size() - at)));
  }
  return counter.Count();
}

qint64 CountJpegEntropyBytes(QIODevice& device, qint64 from, qint64 enough) {
  const qint64 resume = device.pos();
  if (!device.seek(from)) throw EReadError();
  JpegEntropyBytes counter;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kReadChunk));
  while (counter.Count() < enough) {
    const qint64 count = device.read(reinterpret_cast<char*>(chunk.data()), kReadChunk);
    if (count < 0) throw EReadError();
    // Zero bytes means the end of the data, not a failure.
    if (count == 0) break;
    counter.Feed(chunk.data(), static_cast<std::size_t>(count));
  }
  if (!device.seek(resume)) throw EReadError();
  return counter.Count();
}
