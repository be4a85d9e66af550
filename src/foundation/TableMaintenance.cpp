/*
 * Maintains the database's tables and the pictures stored in them. RepairAllTables walks the table
 * names the database lists and either rebuilds indexes or applies the catalogue's declarations.
 * The picture routines share one path: pictureOf decodes the bytes, jpegOf encodes the image, and
 * the callers decide what a failure means.
 */
#include "TableMaintenance.h"

#include "ErrorReport.h"

#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "shared/catalogue/Catalogue.h"

#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>

namespace TovrinCommon {

namespace {

// Doubles embedded quotes, so a"b becomes "a""b" and stays one identifier.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void reindex(Engine::Database &database, const QString &table)
{
    const QString target = quotedName(database.schemaName()) + QLatin1Char('.') + quotedName(table);
    const QString statement = database.backend() == Engine::Backend::PostgreSQL
                                  ? QStringLiteral("REINDEX TABLE %1").arg(target)
                                  : QStringLiteral("REINDEX %1").arg(target);
    QSqlQuery query(database.connection());
    // Both values go into one arg call, so a percent sign in the statement is not taken for a
    // placeholder.
    if (!query.exec(statement))
        throw Engine::SqlError(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
}

// The picture the bytes hold, also behind the 8-byte header older versions stored.
QImage pictureOf(const QByteArray &bytes)
{
    QImage image;
    if (image.loadFromData(bytes) && image.width() > 0 && image.height() > 0)
        return image;
    // The bytes are tried as a whole first; only when that fails are the first 8 skipped. Exactly
    // 8 bytes or fewer leave nothing to decode.
    if (bytes.size() > 8 && image.loadFromData(bytes.mid(8)) && image.width() > 0 && image.height() > 0)
        return image;
    return QImage();
}

QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 100))
        throw Engine::ConversionError(QStringLiteral("The picture could not be written as JPEG"));
    return bytes;
}

} // namespace

QStringList RepairAllTables(Engine::Database &database, const QString &mode)
{
    QStringList problems;
    Guarded(QStringLiteral("TovrinCommon.RepairAllTables"), [&] {
        if (mode == QLatin1String("R")) {
            // Stored before the rebuild starts, so the findings are already in the result if a
            // reindex throws.
            problems = database.checkIntegrity();
            for (const QString &table : database.tableNames())
                reindex(database, table);
        } else if (mode == QLatin1String("U")) {
            for (const QString &table : database.tableNames()) {
                // A table the catalogue does not know is passed over.
                if (const Engine::TableDef *declaration = Catalogue::findTable(table))
                    database.ensureTable(*declaration);
            }
        }
    });
    return problems;
}

QByteArray PictureAsJpeg(const QByteArray &bytes)
{
    const QImage image = pictureOf(bytes);
    if (image.isNull())
        return QByteArray();
    try {
        return jpegOf(image);
    } catch (const Engine::ConversionError &) {
        // The caller gets the same empty result as for bytes that hold no picture; other
        // exceptions pass through.
        return QByteArray();
    }
}

void ConvertBlobImages(Engine::DataSet &table, const QString &blobField)
{
    Guarded(QStringLiteral("TovrinCommon.ConvertBlobImages"), [&] {
        // Fetched once: the field reads and writes the row the cursor stands on.
        Engine::Field *field = table.fieldByName(blobField);
        for (table.first(); !table.eof(); table.next()) {
            // The try block is inside the loop so that a failing row does not end the walk. A
            // picture that is JPEG already is encoded again too.
            try {
                const QImage image = pictureOf(field->asBytes());
                if (image.isNull())
                    continue;
                const QByteArray jpeg = jpegOf(image);
                table.edit();
                field->setAsBytes(jpeg);
                table.post();
            } catch (...) {
                // The failure may have come before edit(), when there is nothing to cancel. An
                // open edit is dropped before the cursor moves on.
                if (table.isEditing())
                    table.cancel();
            }
        }
    });
}

} // namespace TovrinCommon
