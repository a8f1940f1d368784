#include "picturearea/loadpicturecommand.h"

#include <QByteArray>

#include "base/fileerrors.h"
#include "dataset/adoblobstream.h"
#include "dataset/adoquery.h"
#include "dataset/datasetstate.h"
#include "dataset/field.h"
#include "picture/picturerecord.h"
#include "picturearea/image.h"
#include "picturearea/openpicturedialog.h"

TJPEGImage FitFileForRecord(const QString& path, const DatabaseFiles& databaseFiles) {
  if (databaseFiles.Holds(path)) throw EFOpenError(path);
  return FitPictureFileForRecord(path);
}

void RunLoadPictureCommand(TOpenPictureDialog& dialog, TADOQuery& table, TImage& image) {
  if (!dialog.Execute(table.OpenFiles())) return;
  PutFileIntoRecord(dialog.FileName(), table, image);
}

void PutFileIntoRecord(const QString& path, TADOQuery& table, TImage& image) {
  PutPictureIntoRecord(table, image, [&] { return FitFileForRecord(path, table.OpenFiles()); });
}

void PutPictureIntoRecord(TADOQuery& table, TImage& image, const std::function<TJPEGImage()>& fit) {
  if (!IsEditing(table.State())) table.Edit();

  TADOBlobStream writer(table.FieldByName(kPictureFieldName));
  try {
    image.SetGraphic(fit());
    // The area's own copy is encoded now, at the quality it kept.
    const QByteArray bytes = image.Graphic()->SaveToBytes();
    // An empty picture (a file kind the fitting does not read) writes nothing; then the field
    // keeps its bytes instead of losing them.
    if (bytes.isEmpty()) {
      writer.Abandon();
    } else {
      writer.Write(bytes);
    }
  } catch (...) {
    writer.Abandon();
    throw;
  }
}
