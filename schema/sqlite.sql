-- The picture table on SQLite (through the "SQLite3" ODBC driver). Pic is declared
-- longvarbinary so that the driver reports it as long binary data. In WAL mode the program opens
-- the table without reading a picture until one is shown, while other clients go on writing; in
-- the rollback-journal modes it copies every picture at open. The mode stays with the file.
PRAGMA journal_mode = WAL;
CREATE TABLE jpegpic (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  PicName varchar(50),
  Pic longvarbinary
);
