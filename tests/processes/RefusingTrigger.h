#pragma once

// A trigger that refuses the rows of a table meeting a condition on NEW, for the length of a
// test: a failure in the middle of a bulk write, on either back end.

#include "TestBackend.h"

#include "engine/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

class RefusingTrigger
{
public:
    // event: "INSERT" or "UPDATE"; condition: SQL over NEW."Column".
    RefusingTrigger(Engine::Database &database, const QString &table, const QString &event, const QString &condition)
        : m_database(database)
    {
        const QString schema = QLatin1Char('"') + database.schemaName() + QLatin1Char('"');
        const QString name = QStringLiteral("refuse_") + table.toLower() + u'_' + event.toLower();
        // SQLite names the trigger's schema, PostgreSQL the table's.
        if (TestBackend::isPostgres()) {
            run({QStringLiteral("CREATE FUNCTION %1.%2() RETURNS trigger AS $$ BEGIN IF %3 THEN RAISE EXCEPTION "
                                "'row refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(schema, name, condition),
                 QStringLiteral("CREATE TRIGGER %2 BEFORE %4 ON %1.\"%3\" FOR EACH ROW EXECUTE FUNCTION %1.%2()")
                     .arg(schema, name, table, event)});
            m_drop = {QStringLiteral("DROP TRIGGER IF EXISTS %2 ON %1.\"%3\"").arg(schema, name, table),
                      QStringLiteral("DROP FUNCTION IF EXISTS %1.%2()").arg(schema, name)};
        } else {
            run({QStringLiteral("CREATE TRIGGER %1.%2 BEFORE %4 ON \"%3\" WHEN %5 BEGIN SELECT RAISE(ABORT, 'row refused'); END")
                     .arg(schema, name, table, event, condition)});
            m_drop = {QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(schema, name)};
        }
    }
    ~RefusingTrigger() { run(m_drop); }
    RefusingTrigger(const RefusingTrigger &) = delete;
    RefusingTrigger &operator=(const RefusingTrigger &) = delete;

private:
    void run(const QStringList &statements)
    {
        QSqlQuery query(m_database.connection());
        for (const QString &sql : statements)
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }

    Engine::Database &m_database;
    QStringList m_drop;
};
