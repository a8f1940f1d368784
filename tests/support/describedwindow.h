#pragma once

#include <QRect>
#include <QSize>

#include <ostream>

// The main window's places as its description gives them, at 96 pixels per inch: the tests'
// own copy, written apart from the program's (TForm1), so that a wrong number there fails them.
namespace DescribedWindow {

// The window's place on the screen and its outer size, frame included.
inline constexpr QRect kFramed{239, 237, 478, 483};
// The client area's size where no window manager draws a frame (the classic frame's inside).
inline constexpr QSize kUnframedClient{470, 456};

// A component's place in the client area; width 0: sized to its text (height the text's).
// Screen readers and the end-to-end tests know it by its accessible name.
struct Place {
  const char* name;
  const char* accessibleName;
  QRect place;
};
inline void PrintTo(const Place& row, std::ostream* out) { *out << row.name; }

inline constexpr Place kPlaces[] = {
    {"Image1", "Picture", {80, 92, 300, 300}},
    {"Label1", "Name :", {116, 56, 0, 13}},
    {"DBNavigator1", "Record navigator", {108, 8, 240, 25}},
    {"DBEdit1", "Picture name", {192, 52, 121, 21}},
    {"BitBtn1", "Load picture (載入相片)", {176, 408, 97, 25}},
};

}  // namespace DescribedWindow
