/*
 * Compares bytes or pictures for tests and, when they differ, says where. Each comparison tries
 * plain equality first and searches for the first difference only after that fails. The QVariant
 * form checks the held type and then hands over to the byte form.
 */
#include "samecontent.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {

std::string Hex(unsigned value, int digits) {
  std::ostringstream out;
  // The width applies only to the number, not to the prefix: Hex(10, 2) gives "0x0A".
  out << "0x" << std::hex << std::uppercase << std::setw(digits) << std::setfill('0') << value;
  return out.str();
}

std::string ByteAt(const QByteArray& bytes, qsizetype index) {
  // Without the cast to unsigned char, a byte such as 0xFF could be sign-extended to 0xFFFFFFFF.
  return index < bytes.size() ? Hex(static_cast<unsigned char>(bytes[index]), 2) : "(end)";
}

std::string Pixel(const QImage& image, int x, int y) { return Hex(image.pixel(x, y), 8); }

}  // namespace

testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const auto common = std::min(actual.size(), expected.size());
  // Stops at the shorter length: "abc" against "abcd" gives 3, reported as "(end)", expected 0x64.
  qsizetype first = 0;
  while (first < common && actual[first] == expected[first]) ++first;
  return testing::AssertionFailure()
         << actual.size() << " bytes, expected " << expected.size() << "; first difference at byte "
         << first << ": " << ByteAt(actual, first) << ", expected " << ByteAt(expected, first);
}

testing::AssertionResult SameBytes(const QVariant& actual, const QByteArray& expected) {
  if (!actual.isValid()) return testing::AssertionFailure() << "holds nothing, not bytes";
  // The type must match exactly, since toByteArray would also convert a string and hide the
  // difference.
  if (actual.metaType() != QMetaType::fromType<QByteArray>()) {
    return testing::AssertionFailure() << "holds a " << actual.metaType().name() << ", not bytes";
  }
  return SameBytes(actual.toByteArray(), expected);
}

testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << actual.width() << "x" << actual.height() << " pixels, expected " << expected.width()
           << "x" << expected.height();
  }
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        return testing::AssertionFailure()
               << "first difference at pixel (" << x << "," << y << "): " << Pixel(actual, x, y)
               << ", expected " << Pixel(expected, x, y);
      }
    }
  }
  // Reached when the images are unequal although size and every pixel colour agree, which leaves
  // the way the colours are stored.
  return testing::AssertionFailure()
         << "the same pixels in format " << actual.format() << ", expected format "
         << expected.format() << " (or another colour table)";
}
