#pragma once

#include <QByteArray>
#include <QStringList>

#include <memory>

class QMimeData;

// The local files that dragged or copied data names (file URLs, as a file manager gives
// them), in their order; empty when it names none.
[[nodiscard]] QStringList LocalFilesIn(const QMimeData* data);

// Why a dropped address that is no local file (http://...) is not imported.
[[nodiscard]] QString NotLocalFile(const QString& address);

// Whether the data holds something the paste command takes: a picture or local files.
[[nodiscard]] bool CanPastePictureFrom(const QMimeData* data);

// A stored picture for the clipboard: its exact bytes under "image/jpeg", and the decoded
// picture as an image for programs that take any other kind. Raises the decoder's error for
// bytes that do not decode.
[[nodiscard]] std::unique_ptr<QMimeData> StoredPictureMimeData(const QByteArray& bytes);
