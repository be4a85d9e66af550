/*
 * Translates and prepares one writing statement in the constructor, then executes it on each run
 * with the values bound by then. m_places, filled from the translated step, links each distinct
 * parameter to its positions, and failures of both prepare and exec end in refuse.
 */
#include "RowWriter.h"

#include "Connection.h"
#include "Database.h"
#include "DatabaseSql.h"
#include "Errors.h"
#include "Excerpt.h"
#include "SqlSupport.h"

#include <QSqlError>
#include <QStringList>

namespace Engine {

namespace {

[[noreturn]] void refuse(const QSqlError &error, const QString &source)
{
    QString reason = error.databaseText().trimmed();
    if (reason.isEmpty())
        reason = error.text().trimmed();
    if (isBusyError(error))
        throw Busy(busyText(reason, excerpt(source)));
    throw SqlError(QStringLiteral("%1 in statement: %2").arg(reason, excerpt(source)));
}

} // namespace

RowWriter::RowWriter(Database &database, const QString &sql)
    : m_database(database)
    , m_source(sql)
{
    const QList<TranslatedStatement> statements = DatabaseSql::translate(database, sql);
    // Only a single back-end step fits, since m_query holds one prepared statement.
    if (statements.size() != 1 || statements.first().steps.size() != 1 || statements.first().returnsRows)
        throw SqlError(QStringLiteral("One statement that writes is needed: %1").arg(excerpt(sql)));
    const BackendStatement &step = statements.first().steps.first();
    QStringList names;
    // Names differing only in case are one parameter: Id, Name, ID gives m_places {0, 2} and {1},
    // so binding parameter 0 fills positions 0 and 2.
    for (int place = 0; place < step.parameters.size(); ++place) {
        const QString name = step.parameters.at(place).toUpper();
        qsizetype at = names.indexOf(name);
        if (at < 0) {
            at = names.size();
            names << name;
            m_places.append(QList<int>());
        }
        m_places[at] << place;
    }
    m_query = QSqlQuery(database.connection());
    if (!m_query.prepare(step.sql))
        refuse(m_query.lastError(), m_source);
}

void RowWriter::run()
{
    // The connection joins the program's running unit at its first write.
    m_database.connectionObject()->aboutToWrite();
    if (!m_query.exec())
        refuse(m_query.lastError(), m_source);
}

} // namespace Engine
