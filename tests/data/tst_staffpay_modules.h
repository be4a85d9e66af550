#pragma once

// The three data modules over the HR fixture, as the staff pay, skill, termination and position
// tests use them: the clock at Sunday 10 March 2024 14:05:09, the user SMITH, the pay settings at
// their defaults.

#include "HrFixture.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/staffpay/Remuneration.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/LocationFile.h"

#include <QTest>

#include <memory>

class StaffPayModules
{
public:
    static QDateTime now() { return QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)); }
    static QDate today() { return now().date(); }

    StaffPayModules()
        : fixture(std::make_unique<HrFixture>())
    {
        for (const char *database : {"DBCommon", "DBCustom"})
            fixture->createTables(QLatin1String(database));
        common = std::make_unique<TCommonTables>(TCommonTables::Security{});
        if (!common->create())
            qFatal("the common data module was not created");
        custom = std::make_unique<TCustomTables>(settings());
        if (!custom->create())
            qFatal("the custom data module was not created");
        Clock::setFixed(now());
        AppState::instance().userCode = QStringLiteral("SMITH");
        StaffPay::PaySettings::instance() = {};
        TovrinCommon::LastError.clear();
    }
    ~StaffPayModules()
    {
        // A key draw leaves the common module's check cursor on the custom database.
        common->dataSet(QStringLiteral("TcomCheckKey")).close();
        custom.reset();
        common.reset();
        StaffPay::PaySettings::instance() = {};
        fixture.reset();
    }

    // A dataset of either custom module by name (the second module's work cursors too).
    Engine::DataSet &dataSet(const QString &name) const
    {
        if (Engine::DataSet *own = custom->component(name))
            return *own;
        return custom->secondModule()->dataSet(name);
    }
    // Opened (or refreshed) and, with a filter text, filtered.
    Engine::DataSet &opened(const QString &name, const QString &filter = QString()) const
    {
        Engine::DataSet &cursor = dataSet(name);
        if (!filter.isEmpty()) {
            cursor.setFilter(filter);
            cursor.setFiltered(true);
        }
        if (cursor.isActive())
            cursor.refresh();
        else
            cursor.open();
        return cursor;
    }
    QVariant stored(const QString &table, qint64 code, const QString &field) const
    {
        return fixture->stored(table, code, field);
    }

    std::unique_ptr<HrFixture> fixture;
    std::unique_ptr<TCommonTables> common;
    std::unique_ptr<TCustomTables> custom;

private:
    LocationSettings settings() const { return fixture->locationSettings(); }
};
