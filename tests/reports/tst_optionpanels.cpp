/*
 * Checks which option groups a report number gets and what choosing an item or typing a date
 * writes into the field grid. buildPanel returns a description of the groups; applyClick takes the
 * report, a group counted from 1, an item counted from 0 and a context, and changes the grid that
 * the context points to. Each test starts with a fresh grid with one row per source field, while
 * calls within a test build on each other. Results are read back as criteria text through row()
 * and as single columns through value().
 */
#include "reports/fields/FieldGrid.h"
#include "reports/options/OptionPanels.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/DateRoutines.h"

#include <QTest>

using namespace ReportOptions;

// The option panels: which groups a report gets and what a click or a date writes into the grid.
class TestOptionPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<Engine::MemTable> m_source;
    std::unique_ptr<ReportFieldGrid> m_grid;

    // The context points at the current m_grid, so it must not outlive the test. A fixed day keeps
    // date results repeatable, and levels = false leaves the level captions and fields empty,
    // which removes the generic group.
    OptionContext context(bool levels = true, QDate today = QDate(2025, 3, 15))
    {
        OptionContext c;
        c.grid = m_grid.get();
        c.today = today;
        c.userCode = QStringLiteral("JSMITH");
        if (levels) {
            c.levelCaptions = QStringList{QStringLiteral("Region"), QStringLiteral("State")};
            c.levelFields = QStringList{QStringLiteral("LocLevelDescription1"), QStringLiteral("LocLevelDescription2")};
        }
        // Names come back marked "A:" and tabs as "Cap4.1", so the expected captions show which
        // lookup and which arguments produced each part.
        c.aliases = [](const QString &, const QString &fields) {
            QStringList names = fields.split(QLatin1Char(';'));
            for (QString &name : names)
                name = QStringLiteral("A:") + name;
            return names;
        };
        c.tabCaption = [](int kind, int tab) { return QStringLiteral("Cap%1.%2").arg(kind).arg(tab); };
        return c;
    }

    // Joins the five criteria columns as Op1|Criteria1|AndOrFlag|Op2|Criteria2. A row without
    // criteria gives "||||" and a single condition "=|True|||"; a field with no row gives
    // "<missing>", so the two cannot be confused.
    QString row(const QString &field)
    {
        Engine::MemTable &rows = m_grid->table();
        if (!rows.locate(QStringLiteral("FieldName"), field))
            return QStringLiteral("<missing>");
        QStringList parts;
        for (const char *column : {"Op1", "Criteria1", "AndOrFlag", "Op2", "Criteria2"})
            parts << rows.fieldByName(QLatin1String(column))->asString();
        return parts.join(QLatin1Char('|'));
    }

    QVariant value(const QString &field, const char *column)
    {
        Engine::MemTable &rows = m_grid->table();
        return rows.locate(QStringLiteral("FieldName"), field) ? rows.fieldByName(QLatin1String(column))->value()
                                                               : QVariant();
    }

    // Expected dates go through the program's own formatting, so the tests do not fix its text
    // form.
    static QString dmy(int y, int m, int d)
    {
        return TovrinCommon::DateToDMYText(TovrinCommon::DateOnly(QDate(y, m, d)));
    }

private slots:
    void init()
    {
        m_source = std::make_unique<Engine::MemTable>();
        for (const char *name :
             {"FullName", "BirthDate", "BirthMonth", "LocLevelDescription1", "LocLevelDescription2", "RegisterFlag",
              "Active", "EffectiveDate", "ExpiryDate", "ApprovedYes", "ApprovedNo", "TakenYes", "TakenNo",
              "PayrolledFlag", "TerminateDate", "Type", "@LeaveDescription", "Category"})
            m_source->addField(QLatin1String(name), Engine::FieldType::String, 30);
        m_source->open();
        m_grid = std::make_unique<ReportFieldGrid>();
        m_grid->GridInitialize(*m_source, {}, {});
    }

    void cleanup()
    {
        m_grid.reset();
        m_source.reset();
    }

    void genericGroup_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("levels");
        // Position of the generic group counted from 1, with 0 for none; 510 has it second, a
        // custom report has it first.
        QTest::addColumn<int>("generic");
        QTest::newRow("510") << 510 << true << 2;
        QTest::newRow("724") << 724 << true << 1;
        QTest::newRow("2000") << 2000 << true << 2;
        QTest::newRow("2010") << 2010 << true << 2;
        QTest::newRow("1412") << 1412 << true << 2;
        QTest::newRow("451") << 451 << true << 0;
        QTest::newRow("461") << 461 << true << 0;
        QTest::newRow("6432") << 6432 << true << 0;
        QTest::newRow("812 lists levels") << 812 << true << 0;
        QTest::newRow("custom report") << 20001 << true << 1;
        QTest::newRow("no levels") << 510 << false << 0;
        QTest::newRow("custom, no levels") << 20001 << false << 0;
    }

    void genericGroup()
    {
        QFETCH(int, report);
        QFETCH(bool, levels);
        QFETCH(int, generic);
        const PanelSpec spec = buildPanel(report, context(levels));
        QCOMPARE(spec.genericGroup, generic);
        // When present the generic group comes last, with None at item 0 and the levels after it,
        // so item 2 is State.
        if (generic)
            QCOMPARE(spec.groups.last().items, (QStringList{"None", "Region", "State"}));
    }

    void panelCaptions()
    {
        const PanelSpec issues = buildPanel(2000, context());
        QCOMPARE(issues.groups.first().caption, QStringLiteral("A:Type"));
        QCOMPARE(issues.groups.first().items, (QStringList{"All", "Cap4.1 Items Only", "Cap4.2 Only"}));
        QVERIFY(issues.groups.first().issueType);
        const PanelSpec incidents = buildPanel(6133, context());
        // A double ampersand is how Qt shows one & in a button's text instead of making a
        // shortcut. Index 1 here is group 2 for applyClick.
        QCOMPARE(incidents.groups.at(1).items,
                 (QStringList{"All", "A:RegisterFlag Only", "A:Active Only", "A:RegisterFlag && A:Active"}));
        const PanelSpec medical = buildPanel(601, context(false));
        QCOMPARE(medical.groups.first().items, (QStringList{"None", "A:FullName", "A:Name"}));
        QCOMPARE(buildPanel(3000, context()).placed.size(), 2);
    }

    void sortOrGroupBy()
    {
        QVERIFY(applyClick(515, 2, 3, context()));
        // Item 3 groups by the first level. Item 2 then takes that grouping back and sorts by
        // BirthDate without grouping, so the choices replace each other.
        QCOMPARE(value(QStringLiteral("LocLevelDescription1"), "Group").toBool(), true);
        QVERIFY(applyClick(515, 2, 2, context()));
        QCOMPARE(value(QStringLiteral("LocLevelDescription1"), "Group").toBool(), false);
        QCOMPARE(value(QStringLiteral("BirthDate"), "SortOrder").toInt(), 1);
        QCOMPARE(value(QStringLiteral("BirthDate"), "Group").toBool(), false);
        QCOMPARE(m_grid->sortList().value(0), QStringLiteral("BirthDate"));
        QVERIFY(m_grid->groupList().isEmpty());
        // None ungroups and unsorts the whole list.
        QVERIFY(applyClick(515, 2, 0, context()));
        QVERIFY(m_grid->sortList().isEmpty());
    }

    void choicesWriteCriteria()
    {
        QVERIFY(applyClick(6133, 2, 3, context()));
        QCOMPARE(row(QStringLiteral("RegisterFlag")), QStringLiteral("=|True|||"));
        QCOMPARE(row(QStringLiteral("Active")), QStringLiteral("=|True|||"));
        // Going from item 3 (both flags) to item 2 (Active alone) must also clear RegisterFlag;
        // otherwise the old condition would go on filtering.
        QVERIFY(applyClick(6133, 2, 2, context()));
        QCOMPARE(row(QStringLiteral("RegisterFlag")), QStringLiteral("||||"));
        QCOMPARE(row(QStringLiteral("Active")), QStringLiteral("=|True|||"));

        // "All" of 822 clears the five status criteria and keeps the grouping.
        QVERIFY(applyClick(822, 2, 1, context()));
        QVERIFY(applyClick(822, 1, 3, context()));
        QCOMPARE(row(QStringLiteral("TakenYes")), QStringLiteral("=|True|||"));
        QVERIFY(applyClick(822, 1, 0, context()));
        for (const char *field : {"ApprovedYes", "ApprovedNo", "TakenYes", "TakenNo", "PayrolledFlag"})
            QCOMPARE(row(QLatin1String(field)), QStringLiteral("||||"));
        QCOMPARE(m_grid->groupList(), QStringList{QStringLiteral("FullName")});

        // The issue type hides the column it filters.
        QVERIFY(applyClick(2000, 1, 1, context()));
        QCOMPARE(row(QStringLiteral("Type")), QStringLiteral("=|G|||"));
        QCOMPARE(value(QStringLiteral("Type"), "Display").toBool(), false);
    }

    void dateWords()
    {
        // For 15 December 2025 the criteria name the following month: month 12 rolls over to 1 and
        // takes the year to 2026.
        QVERIFY(applyClick(601, 2, 2, context(true, QDate(2025, 12, 15))));
        QCOMPARE(row(QStringLiteral("ExpiryDate")), QStringLiteral("[M]|1|AND|[Y]|2026"));
        // The year runs from July to June, so 15 March 2025 falls between 1 July 2024 and 30 June
        // 2025.
        QVERIFY(applyClick(510, 1, 2, context(true, QDate(2025, 3, 15))));
        QCOMPARE(row(QStringLiteral("TerminateDate")),
                 QStringLiteral(">=|%1|AND|<=|%2").arg(dmy(2024, 7, 1), dmy(2025, 6, 30)));
        QVERIFY(applyClick(510, 1, 0, context()));
        QCOMPARE(row(QStringLiteral("TerminateDate")), QStringLiteral("||||"));
    }

    void genericClicks()
    {
        // 510's second group is the generic one: the table has no such click.
        QVERIFY(applyClick(510, 2, 2, context()));
        QCOMPARE(m_grid->groupList(), QStringList{QStringLiteral("LocLevelDescription2")});
        QVERIFY(applyClick(20001, 1, 0, context()));
        QVERIFY(m_grid->groupList().isEmpty());
        // Without levels the custom report has no generic group, so the click is refused.
        QVERIFY(!applyClick(20001, 1, 1, context(false)));
    }

    void asOfDate()
    {
        const OptionContext c = context();
        // Text is read day first, so 1/7/2025 is 1 July. The criteria ask for an effective date up
        // to that day and an expiry date that is either on or after it or blank, which is what the
        // empty second criterion behind OR = stands for.
        QVERIFY(applyDate(3000, QStringLiteral("optDBDate1"), QStringLiteral("1/7/2025"), c));
        QCOMPARE(row(QStringLiteral("EffectiveDate")), QStringLiteral("<=|%1|||").arg(dmy(2025, 7, 1)));
        QCOMPARE(row(QStringLiteral("ExpiryDate")), QStringLiteral(">=|%1|OR|=|").arg(dmy(2025, 7, 1)));
        // Unreadable text returns false and leaves the earlier criteria in place, whereas empty
        // text is accepted and clears both rows.
        QVERIFY(!applyDate(3000, QStringLiteral("optDBDate1"), QStringLiteral("not a date"), c));
        QCOMPARE(row(QStringLiteral("EffectiveDate")), QStringLiteral("<=|%1|||").arg(dmy(2025, 7, 1)));
        QVERIFY(applyDate(3000, QStringLiteral("optDBDate1"), QString(), c));
        QCOMPARE(row(QStringLiteral("EffectiveDate")), QStringLiteral("||||"));
        QCOMPARE(row(QStringLiteral("ExpiryDate")), QStringLiteral("||||"));
    }
};

QTEST_MAIN(TestOptionPanels)
#include "tst_optionpanels.moc"
