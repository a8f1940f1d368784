#pragma once

#include <QPoint>
#include <QRect>

// The main window's places as its description gives them, at 96 pixels per inch: the tests'
// own copy, written apart from the program's (TForm1), so that a wrong number there fails them.
namespace DescribedWindow {

inline constexpr int kLeft = 239;
inline constexpr int kTop = 237;
inline constexpr int kWidth = 478;  // outer size, frame included
inline constexpr int kHeight = 483;
// The client area's size where no window manager draws a frame (the classic frame's inside).
inline constexpr int kUnframedClientWidth = 470;
inline constexpr int kUnframedClientHeight = 456;
// The components' places in the client area: left, top, width, height (the label's top-left
// corner only: it is sized to its text).
inline constexpr QRect kImage1{80, 92, 300, 300};
inline constexpr QPoint kLabel1{116, 56};
inline constexpr QRect kDBNavigator1{108, 8, 240, 25};
inline constexpr QRect kDBEdit1{192, 52, 121, 21};
inline constexpr QRect kBitBtn1{176, 408, 97, 25};

}  // namespace DescribedWindow
