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
  // The field is looked up in capitals for the test and as spelled for the copy. Lookups
  // ignore case, so both name the same field; a table without it fails at the test, with
  // "Field 'PIC' not found". The test reads the value as a zero-terminated text: a first byte
  // 0 is empty.
  const QByteArray value = table.FieldByName(QString(kPictureFieldName).toUpper()).AsBytes();
  if (value.isEmpty() || value.at(0) == '\0') {
    image.ClearGraphic();
    return;
  }
  const ScratchPictureFile scratch(table.FieldByName(kPictureFieldName).AsBytes());
  // Loaded whole before the area changes, so a rejected stream leaves the old picture.
  image.SetGraphic(ReadPictureFile(scratch.Path()));
}
