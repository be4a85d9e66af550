#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Engine {
class DataSet;
class Database;
}

namespace TovrinCommon {

// Mode "R": checks the database's integrity and rebuilds the indexes of every table; mode "U":
// brings every table the catalogue declares to its declaration (missing columns and indexes).
// Returns the problems the integrity check found; a failure is reported under the routine's
// name and ends the walk. Any other mode does nothing.
QStringList RepairAllTables(Engine::Database &database, const QString &mode);

// Re-encodes the picture of every row's blob field as JPEG at quality 100, reading pictures
// stored behind the old 8-byte graphic header too. Rows without data or with data that is no
// picture are left alone; a row that fails is skipped.
void ConvertBlobImages(Engine::DataSet &table, const QString &blobField);
// The picture the bytes hold (also behind the old 8-byte graphic header) as JPEG at quality
// 100; empty when they hold no picture or it cannot be written.
QByteArray PictureAsJpeg(const QByteArray &bytes);

} // namespace TovrinCommon
