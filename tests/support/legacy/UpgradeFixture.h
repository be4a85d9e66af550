#pragma once

#include "TestDatabase.h"
#include "admin/upgrade/UpgradeItems.h"
#include "shared/LocationFile.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace Engine {
class Database;
class Session;
} // namespace Engine

// One database on the run's back end with every catalogue table (or an older version's layout),
// the location settings that reach it, and the upgrade's session over it for the runner and the
// steps on their own. The product code is "HR"; the clock is fixed.
class UpgradeFixture
{
public:
    UpgradeFixture();
    ~UpgradeFixture();

    // The layout the version left behind, in place of the catalogue's.
    void useLayoutOf(const Upgrade::Version &stored);
    // The upgrade's own session ("thisSession") on this data, until the fixture goes.
    void openUpgradeSession();

    Engine::Database &database() { return *m_db; }
    const LocationSettings &location() const { return m_location; }
    bool isPostgres() const { return m_data->isPostgres(); }
    TestDatabase &data() { return *m_data; }

    QVariant value(const QString &sql, const QVariantMap &values = {});
    QList<QList<QVariant>> rows(const QString &sql, const QVariantMap &values = {});
    void exec(const QString &sql, const QVariantMap &values = {});
    // Appends a row of named values to a table.
    void insert(const QString &table, const QVariantMap &values);

private:
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<Engine::Session> m_upgradeSession;
    Engine::Database *m_db = nullptr;
    LocationSettings m_location;
};
