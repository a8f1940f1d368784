#pragma once

class Field;
class TADOQuery;

// The records as the browse windows count and show them: every record of the table's
// client-held copy, and the record being inserted at its own place while it lasts (see
// TADOQuery::RecordIndex).
[[nodiscard]] int ShownRecordCount(const TADOQuery& table);

// The table's name and picture fields; nullptr while the table is closed or lacks them.
[[nodiscard]] Field* NameField(TADOQuery& table);
[[nodiscard]] Field* PictureField(TADOQuery& table);
