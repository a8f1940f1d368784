#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// What a desktop gives a program besides the X server: a session bus and the accessibility
// bus on it, so that the program's widgets can be read through AT-SPI. The X server is the
// one the test run provides (PIXHOLD_TEST_DISPLAY). Everything started here is stopped, by
// its own process, when the session ends.
class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Empty when the session can be used; otherwise why not (the test skips with it).
  [[nodiscard]] const QString& Unavailable() const;

  // The environment for programs and tools of this session.
  [[nodiscard]] QProcessEnvironment Environment() const;

  // Runs a tool to its end and returns its standard output ("" on failure).
  QString Run(const QString& program, const QStringList& arguments, int timeoutMs = 20000) const;

  // Whether a window manager runs on the display.
  [[nodiscard]] bool HasWindowManager() const;

 private:
  QString unavailable_;
  QTemporaryDir runtimeFolder_;  // the session's XDG_RUNTIME_DIR, private to it
  QProcessEnvironment environment_;
  std::unique_ptr<QProcess> sessionBus_;
  std::unique_ptr<QProcess> accessibilityBus_;
};
