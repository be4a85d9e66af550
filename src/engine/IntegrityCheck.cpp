/*
 * Decides by a small day file in the data folder whether SQLite's quick check has to run, and runs
 * it over the whole file if so. A pass writes today's date; a failure leaves the old date, so the
 * next open checks again. Only after a failure are the tables checked one by one, to name the
 * damaged ones in the error.
 */
#include "IntegrityCheck.h"

#include "Errors.h"
#include "SqlSchema.h"
#include "SqlSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace Engine::IntegrityCheck {

namespace {

// A missing, unreadable or garbled file gives an invalid date, which equals no current day, so the
// check runs.
QDate lastCheckedDay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDate();
    return QDate::fromString(QString::fromLatin1(file.read(32)).trimmed(), Qt::ISODate);
}

void recordCheckedDay(const QString &path, const QDate &day)
{
    // QSaveFile replaces the old file only on commit, so a crash leaves no half-written date.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(day.toString(Qt::ISODate).toLatin1());
        file.commit(); // a folder that takes no file checks again at the next open
    }
}

// The first lines of the check's answer, or nothing when it says "ok".
QStringList quickCheck(const QSqlDatabase &db, const QString &table = QString())
{
    const QString statement = table.isEmpty() ? QStringLiteral("PRAGMA quick_check")
                                              : QStringLiteral("PRAGMA quick_check(%1)").arg(quoteSqlName(table));
    QStringList problems;
    try {
        for (const QVariantList &row : selectRows(db, statement)) {
            const QString line = row.value(0).toString();
            if (line != QLatin1String("ok") && problems.size() < 3)
                problems << line;
        }
    } catch (const SqlError &error) { // pages too damaged to read
        // A failed read is reported as a problem like the others, so the caller goes on to name
        // tables.
        problems << error.message();
    }
    return problems;
}

} // namespace

QString dayFileName()
{
    return QStringLiteral("tables.checked");
}

void runIfDue(const QSqlDatabase &db, const QString &folder, const QString &filePath, const QString &what)
{
    const QString dayFile = QDir(folder).filePath(dayFileName());
    const QDate today = QDate::currentDate();
    if (lastCheckedDay(dayFile) == today)
        return;
    QStringList problems = quickCheck(db);
    if (problems.isEmpty()) {
        recordCheckedDay(dayFile, today);
        return;
    }
    // Name the damaged tables: each is checked with its indexes on its own.
    QStringList damaged;
    for (const QVariantList &row : selectRows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString table = row.value(0).toString();
        const QStringList tableProblems = quickCheck(db, table);
        if (!tableProblems.isEmpty())
            damaged << QStringLiteral("table %1 (%2)").arg(table, tableProblems.first());
    }
    // The whole-file check can find damage outside the tables, as in the list of free pages; its
    // own first line is then reported.
    if (damaged.isEmpty())
        damaged << problems.first();
    throw EngineError(QStringLiteral("%1: the data file %2 is damaged: %3; restore it from a backup")
                          .arg(what, QDir::toNativeSeparators(filePath), damaged.join(QLatin1String("; "))));
}

} // namespace Engine::IntegrityCheck
