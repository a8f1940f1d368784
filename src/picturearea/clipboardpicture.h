#pragma once

#include <QImage>
#include <QString>

class QMimeData;

// "The picture on the clipboard cannot be read", with the reason after a colon where one is
// known.
[[nodiscard]] QString ClipboardPictureUnreadable(const QString& reason = {});

// The picture that clipboard data holds, decoded by us where the data comes as the bytes of a
// picture kind (PNG, GIF, TIFF, WebP where read here, JPEG, and any other a reader here takes,
// such as BMP), so that it is held to the bounds of a picture file and a larger one is refused
// from its header; else the image the program itself put there. Raises ClipboardPictureUnreadable
// when it holds no picture that can be read (damaged or cut data, too large, an owner that never
// handed it over).
[[nodiscard]] QImage ClipboardPicture(const QMimeData& data);

// Whether the data offers a picture at all (it may still fail to read).
[[nodiscard]] bool OffersPicture(const QMimeData& data);
