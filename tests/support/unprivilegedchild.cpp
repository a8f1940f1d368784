/*
 * Runs a test step in a forked child that has given up root and returns its result as text. The
 * child writes the answer into a pipe; the parent reads until the pipe closes, then reaps the
 * child. Setup failures come back as text too.
 */
#include "unprivilegedchild.h"

#include <QByteArray>
#include <QFile>

#include <exception>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/exception.h"

namespace {

const passwd* Nobody() {
  static const passwd* const user = getpwnam("nobody");
  return user;
}

// In the child: drops root's privileges for good; false when it could not.
bool BecomeNobody() {
  if (geteuid() != 0) return true;
  const passwd* user = Nobody();
  // Groups and gid go first because changing them needs root, which setuid gives up; the last
  // setuid(0) must fail, proving root cannot be regained.
  return user != nullptr && setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 &&
         setuid(user->pw_uid) == 0 && setuid(0) != 0;
}

QString Run(const std::function<QString()>& work) {
  try {
    return work();
  } catch (const Exception& error) {
    return QStringLiteral("raised: ") + error.Message();
  } catch (const std::exception& error) {
    return QStringLiteral("raised: ") + QString::fromUtf8(error.what());
  }
}

void WriteAll(int fd, const QByteArray& bytes) {
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
    if (n <= 0) return;
    written += n;
  }
}

}  // namespace

QString RunAsNobody(const std::function<QString()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return QStringLiteral("no pipe for the child");
  const pid_t child = fork();
  if (child < 0) return QStringLiteral("no child process");
  if (child == 0) {
    close(pipeEnds[0]);
    const QString answer = BecomeNobody() ? Run(work) : QStringLiteral("cannot become nobody");
    WriteAll(pipeEnds[1], answer.toUtf8());
    // Skips the exit handlers and static destructors inherited from the parent.
    _exit(0);
  }
  // With this write end still open, the read loop would never see end of file.
  close(pipeEnds[1]);
  QByteArray answer;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  // Waiting before draining could deadlock on an answer larger than the pipe's buffer.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return QStringLiteral("the child ended abnormally");
  return QString::fromUtf8(answer);
}

bool GiveToChild(const QString& path) {
  if (geteuid() != 0) return true;
  const passwd* user = Nobody();
  return user != nullptr &&
         chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}
