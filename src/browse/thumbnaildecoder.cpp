#include "browse/thumbnaildecoder.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <deque>

#include "picture/thumbnailpicture.h"

struct ThumbnailDecoder::Queue {
  struct Job {
    quint64 key;
    QByteArray bytes;
    int side;
  };

  QMutex mutex;
  std::deque<Job> jobs;
  int draining = 0;  // threads taking jobs
};

ThumbnailDecoder::ThumbnailDecoder(QObject* parent)
    : QObject(parent), queue_(std::make_shared<Queue>()) {
  // Leave a core to the window's thread and the rest of the machine.
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

ThumbnailDecoder::~ThumbnailDecoder() {
  {
    const QMutexLocker lock(&queue_->mutex);
    queue_->jobs.clear();
  }
  pool_.waitForDone();
}

void ThumbnailDecoder::Request(quint64 key, QByteArray bytes, int side) {
  awaited_.insert(key);
  const QMutexLocker lock(&queue_->mutex);
  queue_->jobs.push_back({key, std::move(bytes), side});
  if (queue_->draining < pool_.maxThreadCount()) {
    ++queue_->draining;
    pool_.start([this] { Drain(); });
  }
}

bool ThumbnailDecoder::Awaits(quint64 key) const { return awaited_.count(key) != 0; }

void ThumbnailDecoder::DropUnless(const std::function<bool(quint64)>& keep) {
  const QMutexLocker lock(&queue_->mutex);
  auto& jobs = queue_->jobs;
  for (auto job = jobs.begin(); job != jobs.end();) {
    if (keep(job->key)) {
      ++job;
      continue;
    }
    awaited_.erase(job->key);
    job = jobs.erase(job);
  }
}

void ThumbnailDecoder::Drain() {
  for (;;) {
    Queue::Job job;
    {
      const QMutexLocker lock(&queue_->mutex);
      if (queue_->jobs.empty()) {
        --queue_->draining;
        return;
      }
      job = std::move(queue_->jobs.front());
      queue_->jobs.pop_front();
    }
    QImage picture;
    try {
      picture = DecodeThumbnail(job.bytes, job.side);
    } catch (...) {
      picture = QImage();  // shown as a broken picture, never as an error box
    }
    // Queued: it runs on the decoder's thread, and not at all once the decoder is gone.
    QMetaObject::invokeMethod(
        this,
        [this, key = job.key, picture = std::move(picture)] {
          awaited_.erase(key);
          emit Decoded(key, picture);
        },
        Qt::QueuedConnection);
  }
}
