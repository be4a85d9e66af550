#pragma once

class QSqlDatabase;

namespace Engine {

// SQLite takes a double-quoted name it does not know for a string, so a misspelt column reads
// as its own name and a WHERE on it quietly selects nothing; the server refuses such a name.
// Switched off on an open SQLite connection; throws SqlError when the library refuses.
void refuseQuotedStrings(const QSqlDatabase &db);

} // namespace Engine
