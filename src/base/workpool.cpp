#include "base/workpool.h"

#include <QThread>

#include <algorithm>

namespace {

struct SizedPool {
  SizedPool() { pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount())); }
  QThreadPool pool;  // waits for its work when the program ends
};

}  // namespace

QThreadPool& WorkPool() {
  static SizedPool sized;
  return sized.pool;
}
