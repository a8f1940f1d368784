-- The picture table on SQLite (through the "SQLite3" ODBC driver). Pic is declared
-- longvarbinary so that the driver reports it as long binary data.
CREATE TABLE jpegpic (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  PicName varchar(50),
  Pic longvarbinary
);
