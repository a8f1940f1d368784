#pragma once

#include <QString>

#include <memory>

class OdbcConnection;

// Opens the connection of the picture table from its connection string. MySQL-protocol
// servers count only the rows whose values changed unless the client asks for the rows the
// statement found; the table's conflict check needs the found rows, so on such a server the
// connection is made again with that option added to the data source's own options.
[[nodiscard]] std::unique_ptr<OdbcConnection> OpenTableConnection(const QString& connectionString);
