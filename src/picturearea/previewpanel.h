#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <stop_token>

#include "dataset/sql/databasefiles.h"
#include "picture/reducedpicture.h"

class QLabel;
class QToolButton;

// The preview beside the open-picture dialog's file list: the selected picture file scaled to
// fit with its proportions kept and centred, a label with its size (" (640x480)"), or
// "Picture:" and "(None)" for anything that cannot be shown, and a "Preview" button that opens
// it larger. Files are decoded off the user-interface thread, so a large photo never freezes
// the dialog; an unreadable file just shows "(None)". One read runs at a time: a newer request
// or closing the panel stops the running one at its next piece, and the result of a request
// that a newer one replaced is dropped.
class PreviewPanel : public QWidget {
  Q_OBJECT

 public:
  static const QString kNoPictureCaption;  // "Picture:"
  static const QString kNoPictureText;     // "(None)"
  static const QString kPreviewTitle;      // "Preview", also the button's hint
  [[nodiscard]] static QString SizeCaption(QSize size);

  // What the panel shows of the file at path: its picture reduced to at most
  // ReducedPicture::kDialogSide pixels a side; a null image when the file cannot be shown.
  struct ReadResult {
    QString path;
    ReducedPicture picture;
  };
  // Reads the file, on any thread, until stop is requested; never raises.
  [[nodiscard]] static ReadResult Read(const QString& path, std::stop_token stop = {});

  explicit PreviewPanel(QWidget* parent = nullptr);
  ~PreviewPanel() override;

  // Starts showing the file (empty: nothing); the panel changes when it has been read.
  void ShowFile(const QString& path);
  // Files of the open database: they show as no picture and are never opened, since closing
  // one again would drop the database's locks.
  void SetDatabaseFiles(DatabaseFiles files);

  [[nodiscard]] QString Caption() const;
  [[nodiscard]] const QImage& Image() const;  // null while "(None)" shows
  [[nodiscard]] bool Reading() const;
  [[nodiscard]] QToolButton* PreviewButton() const;

 signals:
  void Shown();  // the panel now shows the last file asked for

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Present(const ReadResult& result);
  void Paint();
  void OpenLarger();

  QString path_;
  DatabaseFiles databaseFiles_;
  // Until the panel shows the last file asked for: a finished read is handed over later, from
  // the event loop.
  bool reading_ = false;
  ReadResult shown_;
  QLabel* caption_ = nullptr;
  QToolButton* previewButton_ = nullptr;
  std::stop_source request_;  // of the last read asked for
  QThreadPool readers_;       // one thread; waits for its read when the panel goes
  QFutureWatcher<ReadResult> reader_;
};
