#pragma once

#include <QRect>
#include <QString>
#include <QVariant>

#include <ostream>
#include <string>
#include <tuple>

// Failures show Qt values as a reader writes them, not as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << "x" << size.height();
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
  *out << "(" << point.x() << "," << point.y() << ")";
}
inline void PrintTo(const QVariant& value, std::ostream* out) {
  *out << (value.isValid() ? value.metaType().name() : "invalid");
  if (!value.isNull()) *out << " " << value.toString().toStdString();
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "(" << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height() << ")";
}

// Names the rows of a data-driven test after their `name` member; a row combined from several
// tables (::testing::Combine) is named after each part, joined by "_".
struct RowName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return NameOf(info.param);
  }

 private:
  template <class Row>
  static std::string NameOf(const Row& row) {
    if constexpr (requires { std::tuple_size<Row>::value; }) {
      return std::apply(
          [](const auto& first, const auto&... rest) {
            return (NameOf(first) + ... + ("_" + NameOf(rest)));
          },
          row);
    } else {
      return std::string(row.name);
    }
  }
};
