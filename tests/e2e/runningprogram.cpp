/*
 * Starts the program under test as a child process and drives it from outside, as a user on the
 * session's display would. Windows are found by title, and the ids found serve for sending keys
 * and reading geometry and properties, while the accessible tree is looked up by process id. Apart
 * from the process itself, each look at the desktop runs a separate tool in the session's
 * environment and parses its output. Nothing is cached but the error output, so callers poll until
 * the state they expect appears.
 */
#include "runningprogram.h"

#include <QJsonDocument>
#include <QRegularExpression>

RunningProgram::RunningProgram(const DesktopSession& session,
                               const QProcessEnvironment& extraEnvironment,
                               const QStringList& wrapper, const QString& binary)
    : session_(session) {
  QProcessEnvironment environment = session.Environment();
  for (const QString& key : extraEnvironment.keys()) {
    // Inserted after the session's variables, so an extra variable wins over one of the same name.
    environment.insert(key, extraEnvironment.value(key));
  }
  process_.setProcessEnvironment(environment);
  QStringList command = wrapper;
  command.append(binary);
  // The first word is the program and the rest its arguments: the wrapper {"env", "-C", folder}
  // runs env with -C, folder and the binary, while an empty wrapper runs the binary itself.
  process_.start(command.takeFirst(), command);
  process_.waitForStarted();
}

RunningProgram::~RunningProgram() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QString RunningProgram::Binary() { return QStringLiteral(PIXHOLD_BINARY); }

qint64 RunningProgram::ProcessId() const { return process_.processId(); }

// The title is matched as a regular expression, anchored so that "Open" does not find a longer
// title containing it.
QStringList RunningProgram::WindowIds(const QString& title) const {
  // The program itself may run under a wrapper: its windows carry the wrapper's process id
  // or a child's, so the name alone decides, and tests run one program at a time.
  const QString found = session_.Run(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
  return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

unsigned long RunningProgram::VisibleWindow(const QString& title) const {
  const QStringList ids = WindowIds(title);
  return ids.isEmpty() ? 0 : ids.front().toULong();
}

// Looks at least once, even with a zero time-out; a program that could not be started ends the
// wait after that look. 0 stands for no window.
unsigned long RunningProgram::WaitForWindow(const QString& title, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  do {
    if (const unsigned long window = VisibleWindow(title)) return window;
    QThread::msleep(100);
  } while (!deadline.hasExpired() && process_.state() == QProcess::Running);
  return 0;
}

QRect RunningProgram::ClientGeometry(unsigned long window) const {
  const QString info =
      session_.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
  const auto field = [&](const char* label) {
    // The sign is allowed because a window may start left of or above the screen. A label not
    // found yields 0.
    const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(label));
    return pattern.match(info).captured(1).toInt();
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
               field("Height"));
}

QString RunningProgram::Property(unsigned long window, const QString& name) const {
  return session_
      .Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name})
      .trimmed();
}

std::optional<QMargins> RunningProgram::FrameExtents(unsigned long window) const {
  const QRegularExpression pattern(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
  const QRegularExpressionMatch match =
      pattern.match(Property(window, QStringLiteral("_NET_FRAME_EXTENTS")));
  if (!match.hasMatch()) return std::nullopt;
  // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom: "=
  // 1, 2, 20, 4" becomes QMargins(1, 20, 2, 4).
  return QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                  match.captured(4).toInt());
}

QImage RunningProgram::Screenshot() const {
  QProcess import;
  import.setProcessEnvironment(session_.Environment());
  import.start(QStringLiteral("import"),
               {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
  import.waitForFinished(20000);
  return QImage::fromData(import.readAllStandardOutput(), "PNG")
      .convertToFormat(QImage::Format_RGB32);
}

AccessibleNode RunningProgram::Tree() const {
  const QString json = session_.Run(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral(PIXHOLD_E2E_DIR "/atspi_tree.py"), QString::number(ProcessId())});
  return AccessibleNode::FromJson(QJsonDocument::fromJson(json.toUtf8()).object());
}

void RunningProgram::Key(unsigned long window, const QString& keys) const {
  const QString id = QString::number(window);
  // Keys go to whichever window has the focus, so it is moved first, and --sync waits for that.
  // windowactivate asks the window manager, so without one the focus is set directly.
  session_.Run(QStringLiteral("xdotool"),
               {session_.HasWindowManager() ? QStringLiteral("windowactivate")
                                            : QStringLiteral("windowfocus"),
                QStringLiteral("--sync"), id});
  session_.Run(QStringLiteral("xdotool"),
               {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

std::optional<int> RunningProgram::WaitForExit(int timeoutMs) {
  // waitForFinished also returns false for a process that has already ended, hence the state check
  // first. No value means a time-out or a crash.
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) {
    return std::nullopt;
  }
  if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_.exitCode();
}

QString RunningProgram::StandardError() {
  // Without an event loop here, output reaches the buffer only while waiting for it.
  process_.setReadChannel(QProcess::StandardError);
  // Reads until the program is silent for 200 ms or ends. Each read empties the buffer, so the
  // text is accumulated and a later call still returns all of it.
  while (process_.state() == QProcess::Running && process_.waitForReadyRead(200)) {
    standardError_ += QString::fromLocal8Bit(process_.readAllStandardError());
  }
  standardError_ += QString::fromLocal8Bit(process_.readAllStandardError());
  return standardError_;
}
