#include "browse/thumbnaildecoder.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <deque>

#include "base/workpool.h"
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
  // Results go to the decoder while it is there; a drain still queued behind other work of the
  // pool when it goes finds nothing to do.
  ThumbnailDecoder* decoder = nullptr;
};

ThumbnailDecoder::ThumbnailDecoder(QObject* parent)
    : QObject(parent), queue_(std::make_shared<Queue>()) {
  queue_->decoder = this;
}

ThumbnailDecoder::~ThumbnailDecoder() {
  const QMutexLocker lock(&queue_->mutex);
  queue_->jobs.clear();
  queue_->decoder = nullptr;
}

void ThumbnailDecoder::Request(quint64 key, QByteArray bytes, int side) {
  awaited_.insert(key);
  const QMutexLocker lock(&queue_->mutex);
  queue_->jobs.push_back({key, std::move(bytes), side});
  if (queue_->draining < WorkPool().maxThreadCount()) {
    ++queue_->draining;
    WorkPool().start([queue = queue_] { Drain(*queue); });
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

void ThumbnailDecoder::Drain(Queue& queue) {
  for (;;) {
    Queue::Job job;
    {
      const QMutexLocker lock(&queue.mutex);
      if (queue.jobs.empty()) {
        --queue.draining;
        return;
      }
      job = std::move(queue.jobs.front());
      queue.jobs.pop_front();
    }
    QImage picture;
    try {
      picture = DecodeThumbnail(job.bytes, job.side);
    } catch (...) {
      picture = QImage();  // shown as a broken picture, never as an error box
    }
    const QMutexLocker lock(&queue.mutex);
    if (queue.decoder == nullptr) continue;
    // Queued: it runs on the decoder's thread, and not at all once the decoder is gone (its
    // events go with it).
    QMetaObject::invokeMethod(
        queue.decoder,
        [decoder = queue.decoder, key = job.key, picture = std::move(picture)] {
          decoder->awaited_.erase(key);
          emit decoder->Decoded(key, picture);
        },
        Qt::QueuedConnection);
  }
}
