#pragma once

#include "TestDatabase.h"

#include <QVariantMap>

#include <memory>

namespace Engine {
class Database;
}

// One common database holding the report library, for the custom report tests on either back end.
class CustomReportFixture
{
public:
    void open();
    void close();
    Engine::Database *db() const { return m_db; }

    void exec(const QString &sql, const QVariantMap &parameters = {});
    // The first column of the first row.
    QVariant value(const QString &sql, const QVariantMap &parameters = {});

    // A library item in folder 10002 whose template lists memory table memCustom's surnames (kept
    // for text files) under a "varCriteriaMemo", with the description and definition given.
    void storeItem(const QString &name, const QString &description, const QString &settings);

private:
    std::unique_ptr<TestDatabase> m_data;
    Engine::Database *m_db = nullptr;
};
