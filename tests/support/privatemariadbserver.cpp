/*
 * Starts a server through a script and redirects the process environment to it for the object's
 * lifetime. The constructor reads the script's export lines, remembers the old value of each
 * variable and sets the new one. The destructor stops the server if it still runs and then puts
 * the old values back.
 */
#include "privatemariadbserver.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace {

const QString kScript = QStringLiteral(PIXHOLD_SCRIPTS_DIR "/mariadb-test-server");

QString RunScript(const QString& command, const QString& folder) {
  QProcess process;
  process.start(kScript, {command, folder});
  // A script that takes longer than 120 seconds counts as failed, as does a nonzero exit code.
  if (!process.waitForFinished(120000) || process.exitCode() != 0) {
    throw std::runtime_error("mariadb-test-server " + command.toStdString() +
                             " failed: " + process.readAllStandardError().toStdString());
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

PrivateMariaDbServer::PrivateMariaDbServer() {
  const QString output = RunScript(QStringLiteral("start"), folder_.path());
  running_ = true;
  // Lines of the form: export NAME=VALUE (values are plain: paths and generated words).
  static const QRegularExpression assignment(QStringLiteral(R"(^export (\w+)=(\S*)$)"),
                                             QRegularExpression::MultilineOption);
  for (auto match = assignment.globalMatch(output); match.hasNext();) {
    const QRegularExpressionMatch next = match.next();
    const std::string name = next.captured(1).toStdString();
    // An unset variable is remembered as a null QByteArray, which differs from an empty one, so
    // the destructor knows whether to unset or to restore. emplace keeps the first value if a name
    // comes twice.
    previous_.emplace(name, qgetenv(name.c_str()));
    qputenv(name.c_str(), next.captured(2).toLocal8Bit());
  }
}

PrivateMariaDbServer::~PrivateMariaDbServer() {
  try {
    Stop();
  } catch (const std::exception&) {
    // Stopping is by process id; a server that already ended leaves nothing to do.
  }
  for (const auto& [name, value] : previous_) {
    if (value.isNull()) {
      qunsetenv(name.c_str());
    } else {
      qputenv(name.c_str(), value);
    }
  }
}

void PrivateMariaDbServer::Stop() {
  if (!running_) return;
  // Cleared before the script runs, so a stop that throws is not tried again by the destructor.
  running_ = false;
  RunScript(QStringLiteral("stop"), folder_.path());
}
