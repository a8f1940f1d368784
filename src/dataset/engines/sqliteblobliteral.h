#pragma once

#include <QByteArray>

#include <optional>

// The bytes of a blob from the driver's narrow text of it, its literal X'<hex digits>' (x'…'
// too), as the driver's own binary read decodes them; none when the text is not such a literal
// with an even number of digits: the driver's binary read then says what it makes of it.
[[nodiscard]] std::optional<QByteArray> SqliteBlobFromLiteral(const QByteArray& text);
