/*
 * Builds the modules a posting test needs in their order of dependence and takes them down in
 * reverse: fixture tables first, then the common module, then the custom one. The constructor also
 * sets global state, namely the clock, the open window count and the new-sub-record routine, so
 * one instance should live at a time. Tests reach datasets by name through dataSet, opened or
 * filtered, change them, and read the outcome through the fixture: stored and countRows for the
 * rows, errors and shown for the dialogs.
 */
#pragma once

// The common, custom and second custom modules over the HR fixture, for the posting-rule tests:
// the record window's new-sub-record step appends rows with keys from 90001 up and the parent
// code of its kind, the clock reads Sunday 10 March 2024, 14:00, and one record window is open.

#include "HrFixture.h"
#include "ScriptedRecordWindow.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/LocationFile.h"

#include <QDateTime>
#include <QTest>
#include <memory>

class PostingModules
{
public:
    static QDateTime now() { return QDateTime(QDate(2024, 3, 10), QTime(14, 0)); }

    PostingModules()
        : fixture(std::make_unique<HrFixture>())
    {
        for (const char *database : {"DBCommon", "DBCustom"})
            fixture->createTables(QLatin1String(database));
        // The registered companies, which the contact deletions check.
        TCommonTables::Security security;
        // A plain pointer into a table the fixture owns, so the fixture has to outlive the common
        // module.
        security.registration = &fixture->table(QStringLiteral("Registration"));
        common = std::make_unique<TCommonTables>(security);
        common->create();
        custom = std::make_unique<TCustomTables>(settings());
        custom->create();
        Clock::setFixed(now());
        AppState::instance().openRecordWindows = 1;
        // The routine captures this object, which is why the destructor clears it before anything
        // else. It logs the request as kind/tab, for example "11/1", even when it then refuses.
        MainWindowServices::recordRoutines().NewSubRecord = [this](int kind, Engine::DataSet *child, bool,
                                                                   qint64 parent, int tab) -> qint64 {
            newSubRecords << QStringLiteral("%1/%2").arg(kind).arg(tab);
            // The key is used up by a refused request too: after one refusal, the next row gets
            // 90002.
            const qint64 code = ++lastKey;
            // A refusal returns 0; a call without a dataset still gets its key but appends no row.
            if (!child || refuseNewSubRecord)
                return refuseNewSubRecord ? 0 : code;
            if (!child->isActive())
                child->open();
            child->append();
            child->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            // The new row is left unposted, with only its key and, where the kind has one, its
            // parent filled in. Posting is up to the caller.
            if (const char *parentField = parentFieldOf(kind, *child))
                child->fieldByName(QLatin1String(parentField))->setAsInteger(parent);
            return code;
        };
        // The last error is global and would otherwise carry over from the previous test.
        TovrinCommon::LastError.clear();
    }

    ~PostingModules()
    {
        MainWindowServices::recordRoutines() = {};
        custom.reset();
        common.reset();
        window.reset();
        fixture.reset();
        Clock::setFixed(QDateTime());
    }

    Engine::DataSet &dataSet(const QString &name)
    {
        // The first module that knows the name wins: custom, then its second module, then common.
        // A name present in two of them gives the custom one.
        if (Engine::DataSet *own = custom->component(name))
            return *own;
        if (Engine::DataSet *work = custom->secondModule()->component(name))
            return *work;
        return common->dataSet(name);
    }
    // The named dataset, opened.
    Engine::DataSet &opened(const QString &name)
    {
        Engine::DataSet &found = dataSet(name);
        if (!found.isActive())
            found.open();
        return found;
    }
    Engine::DataSet &filtered(const QString &name, const QString &filter)
    {
        Engine::DataSet &found = dataSet(name);
        // The filter is set before the dataset opens; one that is open already is refreshed
        // instead, so its rows match the new filter.
        found.setFilter(filter);
        found.setFiltered(true);
        if (!found.isActive())
            found.open();
        else
            found.refresh();
        return found;
    }

    QVariant stored(const QString &table, qint64 code, const QString &field) { return fixture->stored(table, code, field); }
    void addRow(const QString &table, const HrFixture::Values &values) { fixture->addRow(table, values); }
    void addCode(qint64 code, int list, const QString &description, const QString &shortText = QString())
    {
        addRow(QStringLiteral("TableCode"), {{"Code", code},
                                             {"ParentCode", list},
                                             {"DescriptionLong", description},
                                             {"DescriptionShort", shortText.isEmpty() ? description : shortText}});
    }
    // Rows of a table that match a filter, read afresh.
    int countRows(const QString &table, const QString &filter)
    {
        // A cursor of its own leaves the filters and positions of the module datasets alone. An
        // empty filter counts the whole table.
        std::unique_ptr<TtvnDBISAMTable> cursor = fixture->newCursor(table);
        cursor->setFilter(filter);
        cursor->setFiltered(true);
        cursor->refresh();
        return cursor->recordCount();
    }

    QStringList errors() const
    {
        QStringList texts;
        for (const DialogRequest &request : fixture->ui.dialogs)
            if (request.kind == DialogKind::Error)
                texts << request.text;
        return texts;
    }
    QStringList shown(DialogKind kind) const
    {
        QStringList texts;
        for (const DialogRequest &request : fixture->ui.dialogs)
            if (request.kind == kind)
                texts << request.text;
        return texts;
    }
    // Answers are queued and have to be in place before the call that shows the dialog. The empty
    // text means no ticks are given; tests that need them append to the fixture's queue directly.
    void answer(DialogResult result) { fixture->ui.answers.append({result, QString()}); }

    std::unique_ptr<HrFixture> fixture;
    std::unique_ptr<ScriptedRecordWindow> window = std::make_unique<ScriptedRecordWindow>();
    std::unique_ptr<TCommonTables> common;
    std::unique_ptr<TCustomTables> custom;
    QStringList newSubRecords;
    qint64 lastKey = 90000;
    bool refuseNewSubRecord = false;

private:
    static const char *parentFieldOf(int kind, const Engine::DataSet &child)
    {
        static const struct
        {
            int kind;
            const char *field;
        } parents[] = {{2, "StaffCode"}, {3, "StaffCode"},  {7, "IncidentCode"},
                       {9, "CommitteeCode"}, {10, "AreaCode"}, {11, "LocationCode"}};
        // Both conditions must hold: a kind outside the list, or a child without the field, gives
        // null and the row gets no parent code.
        for (const auto &parent : parents)
            if (parent.kind == kind && child.hasField(QLatin1String(parent.field)))
                return parent.field;
        return nullptr;
    }

    LocationSettings settings() const { return fixture->locationSettings(); }
};
