#include "picturearea/currentpicturedisplay.h"

#include <QByteArray>

#include "dataset/adoquery.h"
#include "dataset/field.h"
#include "picture/picturerecord.h"
#include "picturearea/image.h"
#include "picturearea/picturefilereader.h"
#include "picturearea/scratchpicturefile.h"

void ShowCurrentPicture(TADOQuery& table, TImage& image) {
  if (!table.Active()) {
    image.ClearGraphic();
    return;
  }
  try {
    // The field is looked up in capitals for the test and as spelled for the copy. Lookups
    // ignore case, so both name the same field; a table without it fails at the test, with
    // "Field 'PIC' not found". The test reads the value as a zero-terminated text: a first
    // byte 0 is empty.
    const QByteArray value = table.FieldByName(QString(kPictureFieldName).toUpper()).AsBytes();
    if (!HoldsPicture(value)) {
      image.ClearGraphic();
      return;
    }
    const ScratchPictureFile scratch(table.FieldByName(kPictureFieldName).AsBytes());
    image.SetGraphic(ReadPictureFile(scratch.Path()));
  } catch (...) {
    image.ClearGraphic();
    throw;
  }
}

StoredPictureAfterCancel::StoredPictureAfterCancel(TADOQuery& table, TImage& image)
    : image_(image) {
  source_.SetDataSet(&table);
  SetDataSource(&source_);
}

StoredPictureAfterCancel::~StoredPictureAfterCancel() { SetDataSource(nullptr); }

QByteArray StoredPictureAfterCancel::PictureValue() {
  const Field* picture = DataSet()->FindField(kPictureFieldName);
  return picture != nullptr ? picture->AsBytes() : QByteArray();
}

void StoredPictureAfterCancel::EditingChanged() {
  // A new record's end moves to another record, whose AfterScroll shows it.
  if (Editing() && DataSet()->State() == DataSetState::dsEdit) {
    editing_ = true;
    recordsAtStart_ = DataSet()->RecordCount();
    posting_.reset();
  }
}

void StoredPictureAfterCancel::UpdateData() {
  if (editing_ && Editing()) posting_ = PictureValue();
}

void StoredPictureAfterCancel::DataSetChanged() {
  if (!editing_ || Editing() || !Active()) return;
  editing_ = false;
  // A change that ended with its record deleted moved on, and AfterScroll follows.
  if (DataSet()->RecordCount() != recordsAtStart_) return;
  const bool stored = posting_.has_value() && *posting_ == PictureValue();
  posting_.reset();
  if (!stored) ShowCurrentPicture(*DataSet(), image_);
}
