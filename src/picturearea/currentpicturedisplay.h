#pragma once

#include <QByteArray>

#include <optional>

#include "dataset/datalink.h"
#include "dataset/datasource.h"

class TADOQuery;
class TImage;

// Shows the current record's stored picture in the image area, or clears the area when the
// table is inactive or the "PIC" value is empty or starts with a 0 byte. The bytes reach the
// picture loader through a private scratch file ending in ".jpg", which is removed on every
// path. On failure the exception passes on and the area is left empty: it never shows another
// record's picture under this record's name.
void ShowCurrentPicture(TADOQuery& table, TImage& image);

// Shows the stored picture again when a change of an existing record ends without being
// stored: Cancel sends no AfterScroll, and the area would go on showing a picture loaded,
// dropped or pasted into the change as if it were stored. A change that was posted keeps what
// the area shows (the picture loaded, not a decoding of its stored bytes). It listens on a
// data source of its own, added last, so that a failure of the redraw (raised to Cancel's
// caller) keeps no other control from hearing of the change.
class StoredPictureAfterCancel : private DataLink {
 public:
  StoredPictureAfterCancel(TADOQuery& table, TImage& image);
  ~StoredPictureAfterCancel() override;

 private:
  void EditingChanged() override;
  void UpdateData() override;
  void DataSetChanged() override;
  [[nodiscard]] QByteArray PictureValue();

  TImage& image_;
  TDataSource source_;
  bool editing_ = false;  // an existing record's change is under way
  int recordsAtStart_ = 0;
  // The picture value at the last Post's start during the change: a Post that stored it
  // leaves the field reading the same.
  std::optional<QByteArray> posting_;
};
