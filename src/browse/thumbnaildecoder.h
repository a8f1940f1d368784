#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <unordered_set>

// Decodes thumbnails off the window's thread, on threads of the program's work pool, in the order
// asked (the window asks for the thumbnails in view only). Requests not yet started can be dropped
// when their thumbnails scroll away. Results come back on the thread that made the decoder, as
// Decoded; a picture that cannot be decoded comes back as a null image.
class ThumbnailDecoder : public QObject {
  Q_OBJECT

 public:
  explicit ThumbnailDecoder(QObject* parent = nullptr);
  ~ThumbnailDecoder() override;  // drops what waits; what runs ends unseen

  // Queues the decode of bytes at side pixels at most; key names the result.
  void Request(quint64 key, QByteArray bytes, int side);
  // Whether a result for key is still to come.
  [[nodiscard]] bool Awaits(quint64 key) const;
  // Drops the queued requests whose key keep refuses.
  void DropUnless(const std::function<bool(quint64)>& keep);

 signals:
  void Decoded(quint64 key, QImage picture);

 private:
  struct Queue;

  // Runs on the pool: takes queued jobs until none is left.
  static void Drain(Queue& queue);

  std::shared_ptr<Queue> queue_;
  std::unordered_set<quint64> awaited_;  // on the decoder's own thread only
};
