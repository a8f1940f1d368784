#pragma once

class TADOQuery;
class TImage;
class TOpenPictureDialog;

// The load button's command: the user picks a picture file in the dialog; the current record
// goes into edit state (insert on an empty table) unless it is being edited already; the file
// is fitted into 300 x 300 on white, shown in the image area at once and its quality-70 JPEG
// bytes become the record's "Pic" value, to be stored when the record is posted. Cancelling
// the dialog changes nothing. When fitting fails or gives no picture, the field keeps the
// bytes it had.
void RunLoadPictureCommand(TOpenPictureDialog& dialog, TADOQuery& table, TImage& image);
