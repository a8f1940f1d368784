#include "unprivilegedchild.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "childprocess.h"

namespace {

const passwd* Nobody() {
  static const passwd* const user = getpwnam("nobody");
  return user;
}

// In the child: drops root's privileges for good; false when it could not.
bool BecomeNobody() {
  if (geteuid() != 0) return true;
  const passwd* user = Nobody();
  return user != nullptr && setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 &&
         setuid(user->pw_uid) == 0 && setuid(0) != 0;
}

}  // namespace

QString RunAsNobody(const std::function<QString()>& work) {
  return RunInChild(BecomeNobody, QStringLiteral("cannot become nobody"), work);
}

bool GiveToChild(const QString& path) {
  if (geteuid() != 0) return true;
  const passwd* user = Nobody();
  return user != nullptr &&
         chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}
