#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

// A Unix socket in front of a server's socket that passes every byte both ways, for a fault no
// server can be asked for: a connection lost at one exact point of the conversation. Once told
// a text, it ends the connection whose client sends it, before the server hears it, or once the
// server has heard it, before its answer comes back.
class SocketProxy {
 public:
  explicit SocketProxy(const QString& serverSocket);  // listens at once
  ~SocketProxy();
  SocketProxy(const SocketProxy&) = delete;
  SocketProxy& operator=(const SocketProxy&) = delete;

  [[nodiscard]] const QString& Path() const { return path_; }
  // The next client message holding the text ends its connection instead of reaching the server.
  void CutAt(const QByteArray& text);
  // The next client message holding the text reaches the server; the connection ends when the
  // server answers, and the client never hears the answer.
  void CutAnswerTo(const QByteArray& text);
  [[nodiscard]] bool Cut() const { return cut_; }

 private:
  void Run();
  enum class CutPoint { None, Now, AtAnswer };
  // Whether the client's bytes end the connection, and when; if so forgets the text.
  CutPoint CutsAt(const QByteArray& bytes);

  QString serverSocket_;
  QTemporaryDir folder_;
  QString path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  QByteArray cutText_;
  bool cutAtAnswer_ = false;
  std::atomic<bool> cut_ = false;
  std::thread thread_;
};
