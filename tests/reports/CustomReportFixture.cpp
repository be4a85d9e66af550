/*
 * Sets up a temporary database with the report library table and gives tests short ways to run SQL
 * and store a report item. open() must come before the other calls, since they use the database
 * pointer it sets, and close() clears that pointer before freeing its owner.
 */
#include "CustomReportFixture.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Schema.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateStore.h"

using namespace ReportEngine;

void CustomReportFixture::open()
{
    m_data = std::make_unique<TestDatabase>();
    m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
    m_db->ensureTable(*Engine::SchemaCatalogue::instance().find(TemplateStore::tableName()));
}

void CustomReportFixture::close()
{
    m_db = nullptr;
    m_data.reset();
}

// Parameters are looked up by name as the SQL asks for them; a name not in the map yields an
// invalid QVariant.
void CustomReportFixture::exec(const QString &sql, const QVariantMap &parameters)
{
    Engine::DatabaseSql::run(*m_db, sql, [&parameters](const QString &name) { return parameters.value(name); }, false);
}

// A query without rows returns an invalid QVariant instead of failing, because value(0) tolerates
// an empty list.
QVariant CustomReportFixture::value(const QString &sql, const QVariantMap &parameters)
{
    return Engine::DatabaseSql::run(*m_db, sql, [&parameters](const QString &name) { return parameters.value(name); }, true)
        .rows.value(0)
        .value(0);
}

void CustomReportFixture::storeItem(const QString &name, const QString &description, const QString &settings)
{
    Report report;
    report.dataViews.append(DataView{"Staff", "Data", QString(), "SELECT Surname FROM MEMORY memCustom ORDER BY Surname"});
    Component *surname = report.detail.add(ComponentKind::DBText, QStringLiteral("Surname"));
    surname->field = QStringLiteral("Surname");
    surname->rect = QRectF(0, 0, 50, 5);
    surname->save = true;
    report.title.visible = true;
    report.title.add(ComponentKind::Memo, QStringLiteral("varCriteriaMemo"))->rect = QRectF(0, 0, 100, 10);
    TemplateStore(m_db).save(report, name, 10002);
    // The row must already exist, so this follows save(), which takes neither text. It matches on
    // the name alone, so items of that name in other folders change too.
    exec(QStringLiteral("UPDATE rbItem SET CustomDesc = :d, CustomSettings = :s WHERE Name = :n"),
         {{QStringLiteral("d"), description}, {QStringLiteral("s"), settings}, {QStringLiteral("n"), name}});
}
