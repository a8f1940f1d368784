#pragma once

#include <QString>

#include <functional>

#include "dataset/sql/databasefiles.h"
#include "picture/jpegimage.h"

class TADOQuery;
class TImage;
class TOpenPictureDialog;

// The load button's command: the user picks a picture file in the dialog; the current record
// goes into edit state (insert on an empty table) unless it is being edited already; the file
// is fitted as a record's picture (FitPictureFileForRecord), shown in the image area at once
// and its JPEG bytes become the record's picture value, to be stored when the record is posted.
// Cancelling the dialog changes nothing. When fitting fails or gives no picture, the field keeps
// the bytes it had.
void RunLoadPictureCommand(TOpenPictureDialog& dialog, TADOQuery& table, TImage& image);

// The same load for a file chosen some other way (dropped, pasted as a file).
void PutFileIntoRecord(const QString& path, TADOQuery& table, TImage& image);

// The load's steps once the picture's source is known, for every way a picture comes in:
// Edit unless editing, a writer on the picture field, then fit() (run after the writer's checks),
// shown and written. A failure of fit() reaches the caller with the field's bytes kept.
void PutPictureIntoRecord(TADOQuery& table, TImage& image, const std::function<TJPEGImage()>& fit);

// What a record's picture is made of a file (FitPictureFileForRecord), on any thread. A file of
// the open database (databaseFiles) is refused with "Cannot open file %s" before anything
// opens it: closing it again would drop the database's locks.
[[nodiscard]] TJPEGImage FitFileForRecord(const QString& path, const DatabaseFiles& databaseFiles);
