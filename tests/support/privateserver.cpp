#include "privateserver.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

#include <signal.h>

PrivateServer::PrivateServer(TestEngine engine)
    : script_(QStringLiteral(PIXHOLD_SCRIPTS_DIR "/") +
              (engine == TestEngine::PostgreSQL ? QStringLiteral("postgresql-test-server")
                                                : QStringLiteral("mariadb-test-server"))) {
  Export(RunScript(QStringLiteral("start")));
  running_ = true;
}

QString PrivateServer::RunScript(const QString& command) const {
  QProcess process;
  process.start(script_, {command, folder_.path()});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) {
    throw std::runtime_error(script_.toStdString() + " " + command.toStdString() +
                             " failed: " + process.readAllStandardError().toStdString());
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

void PrivateServer::Export(const QString& assignments) {
  // Lines of the form: export NAME=VALUE (values are plain: paths and generated words).
  static const QRegularExpression assignment(QStringLiteral(R"(^export (\w+)=(\S*)$)"),
                                             QRegularExpression::MultilineOption);
  for (auto match = assignment.globalMatch(assignments); match.hasNext();) {
    const QRegularExpressionMatch next = match.next();
    const std::string name = next.captured(1).toStdString();
    previous_.emplace(name, qgetenv(name.c_str()));
    qputenv(name.c_str(), next.captured(2).toLocal8Bit());
    if (name.ends_with("_PID")) processId_ = next.captured(2).toLongLong();
  }
}

PrivateServer::~PrivateServer() {
  try {
    RunScript(QStringLiteral("remove"));
  } catch (const std::exception&) {
    // A server that already ended leaves nothing to stop; its folder goes anyway.
  }
  for (const auto& [name, value] : previous_) {
    if (value.isNull()) {
      qunsetenv(name.c_str());
    } else {
      qputenv(name.c_str(), value);
    }
  }
}

void PrivateServer::Stop() {
  if (!running_) return;
  running_ = false;
  RunScript(QStringLiteral("stop"));
}

void PrivateServer::Kill() {
  if (!running_) return;
  running_ = false;
  RunScript(QStringLiteral("kill"));
}

void PrivateServer::Restart() {
  if (running_) return;
  Export(RunScript(QStringLiteral("restart")));
  running_ = true;
}

void PrivateServer::Crash() const { ::kill(pid_t(processId_), SIGKILL); }
