#include "teststandbypair.h"

#include <QStringList>

#include <stdexcept>

namespace {

QStringList Ports() {
  return qEnvironmentVariable("PIXHOLD_TEST_PGCLUSTER_PORTS").split(QLatin1Char(','));
}

}  // namespace

QString TestStandbyPair::Unavailable() {
  if (qEnvironmentVariableIsEmpty("PIXHOLD_TEST_PGCLUSTER_DIR")) {
    return QStringLiteral(
        "no private PostgreSQL primary and standby: run CI=true scripts/test or "
        "PIXHOLD_TEST_PGCLUSTER=1 scripts/test, or eval \"$(scripts/postgresql-test-cluster "
        "start DIR)\" first");
  }
  return {};
}

TestStandbyPair::TestStandbyPair() : script_(QStringLiteral("postgresql-test-cluster")) {
  const QString reason = Unavailable();
  if (!reason.isEmpty()) throw std::runtime_error(reason.toStdString());
  // The socket variable of the single server goes: the pair is reached by its ports.
  script_.Set("PIXHOLD_TEST_POSTGRESQL_SOCKET", {});
  QStringList servers;
  for (const QString& port : Ports()) servers << QStringLiteral("127.0.0.1:") + port;
  script_.Set("PIXHOLD_TEST_POSTGRESQL_SERVERS", servers.join(QLatin1Char(',')).toUtf8());
  script_.Set("PIXHOLD_TEST_POSTGRESQL_USER", qgetenv("PIXHOLD_TEST_PGCLUSTER_USER"));
  script_.Set("PIXHOLD_TEST_POSTGRESQL_PASSWORD", qgetenv("PIXHOLD_TEST_PGCLUSTER_PASSWORD"));
}

TestStandbyPair::~TestStandbyPair() {
  try {
    // A primary halted without a promotion leaves the standby to take over.
    if (halted_.count(Primary()) != 0) Promote(Standby());
    for (const int node : std::set<int>(halted_)) {
      Run("rebuild", node);
      halted_.erase(node);
    }
  } catch (const std::exception&) {
    // Left for the next test's own failure to show; the cluster script stops the rest at the end.
  }
}

QString TestStandbyPair::Run(const char* command, int node) const {
  QStringList arguments{QString::fromLatin1(command),
                        qEnvironmentVariable("PIXHOLD_TEST_PGCLUSTER_DIR")};
  if (node != 0) arguments << QString::number(node);
  return script_.Run(arguments);
}

int TestStandbyPair::Primary() const { return Run("primary").trimmed().toInt(); }

int TestStandbyPair::Port(int node) const { return Ports().value(node - 1).toInt(); }

void TestStandbyPair::Halt(int node) {
  Run("halt", node);
  halted_.insert(node);
}

void TestStandbyPair::Promote(int node) { Run("promote", node); }

void TestStandbyPair::CatchUp() const { Run("catch-up"); }
