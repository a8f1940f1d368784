#pragma once

class TADOQuery;
class TImage;

// Shows the current record's stored picture in the image area, or clears the area when the
// table is inactive or the "PIC" value is empty or starts with a 0 byte. The bytes reach the
// picture loader through a private scratch file ending in ".jpg", which is removed on every
// path. On failure the exception passes on and the area keeps the picture it showed.
void ShowCurrentPicture(TADOQuery& table, TImage& image);
