/*
 * Drives a private database server through the engine's script, one command for each change of
 * state, all on the same folder. running_ makes Stop and Kill act only on a started server and
 * Restart only on an ended one. Crash, Freeze and Thaw bypass the script and signal the process
 * directly.
 */
#include "privateserver.h"

#include <QRegularExpression>

#include <stdexcept>

#include <signal.h>

PrivateServer::PrivateServer(TestEngine engine)
    : script_(engine == TestEngine::PostgreSQL ? QStringLiteral("postgresql-test-server")
                                               : QStringLiteral("mariadb-test-server")) {
  Export(RunScript(QStringLiteral("start")));
  running_ = true;
}

QString PrivateServer::RunScript(const QString& command) const {
  return script_.Run({command, folder_.path()});
}

void PrivateServer::Export(const QString& assignments) {
  script_.Export(assignments);
  static const QRegularExpression pid(QStringLiteral(R"(^export \w+_PID=(\d+)$)"),
                                      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = pid.match(assignments);
  // Taken again after each Restart, so that signals reach the new process: a line "export
  // X_PID=4242" gives 4242.
  if (match.hasMatch()) processId_ = match.captured(1).toLongLong();
}

PrivateServer::~PrivateServer() {
  try {
    // Runs whatever running_ says, because the folder has to go even after Stop or Kill.
    RunScript(QStringLiteral("remove"));
  } catch (const std::exception&) {
    // A server that already ended leaves nothing to stop; its folder goes anyway.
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

// Leaves running_ true, so a later Kill still runs its script, while Restart does nothing until
// Kill or Stop was called.
void PrivateServer::Crash() const { ::kill(pid_t(processId_), SIGKILL); }

void PrivateServer::Freeze() const { ::kill(pid_t(processId_), SIGSTOP); }

void PrivateServer::Thaw() const { ::kill(pid_t(processId_), SIGCONT); }
