#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Engine::IntegrityCheck {

// "tables.checked" beside a data file: the day its last quick check passed.
QString dayFileName();

// Runs SQLite's quick check on a data file at its first open of a day, so that damage left by
// a crash or a failing disk is found at the start rather than half-way through a change.
// Damage is an EngineError that begins with `what` and names the file and each damaged table.
void runIfDue(const QSqlDatabase &db, const QString &folder, const QString &filePath, const QString &what);

} // namespace Engine::IntegrityCheck
