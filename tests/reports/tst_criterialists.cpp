/*
 * Checks how planFor chooses the lookup sources for a criteria field from its name, the data set
 * number and the base table's file. A data table lists these three inputs with the expected
 * sources, and names() flattens each plan into strings so that one comparison covers the whole
 * list. A second test reads the plan's fallback instead of its sources.
 */
#include "reports/lists/CriteriaLists.h"

#include <QTest>

using ReportCriteriaLists::planFor;

// The sources of the criteria drop-downs by field and data set.
class TestCriteriaLists : public QObject
{
    Q_OBJECT

    static QStringList names(const QList<ReportCriteriaLists::Source> &sources)
    {
        // A source without a component yields its values text unchanged, such as "A;L;D"; one with
        // a component becomes "component.column", such as "QRemInd.DescriptionLong". The order of
        // the plan is kept, so the comparisons check it too.
        QStringList out;
        for (const ReportCriteriaLists::Source &s : sources)
            out << (s.component.isEmpty() ? s.values : s.component + QLatin1Char('.') + s.column);
        return out;
    }

private slots:
    void sources_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("dataSet");
        QTest::addColumn<QString>("baseFile");
        QTest::addColumn<QStringList>("expected");
        const QString leave = QStringLiteral("Leave.DAT");
        QTest::newRow("fixed list") << "Indicator" << 700 << leave << QStringList{"A;L;D"};
        QTest::newRow("710 indicator") << "@IndicatorDescription" << 710 << leave
                                       << QStringList{"Ailment;Allergy;Disability"};
        QTest::newRow("other indicator") << "@IndicatorDescription" << 700 << leave
                                         << QStringList{"QRemInd.DescriptionLong"};
        QTest::newRow("710 type") << "Type" << 710 << leave
                                  << QStringList{"QAllergy.DescriptionLong", "QAilment.DescriptionLong",
                                                 "QDisability.DescriptionLong"};
        // The file is in lower case here, unlike `leave`; the source is expected for this spelling
        // as well.
        QTest::newRow("approved over leave") << "ApprovedReason" << 820 << "leave.dat"
                                             << QStringList{"QLeaveReason.DescriptionLong"};
        // An empty expected list means that the plan offers no sources for the field.
        QTest::newRow("approved over skills") << "ApprovedReason" << 1400 << "Skill.DAT" << QStringList{};
        // "Name" depends on the data set: 615 has no list, 6320 takes the committees and 812 takes
        // the staff contacts.
        QTest::newRow("children's names") << "Name" << 615 << leave << QStringList{};
        QTest::newRow("any other name") << "Name" << 812 << leave << QStringList{"FContactStaffLookup.FullName"};
        QTest::newRow("committee name") << "Name" << 6320 << leave << QStringList{"FCommitteeLookup.Name"};
        QTest::newRow("short column") << "Risk" << 6000 << leave << QStringList{"QHzdRisk.DescriptionShort"};
        QTest::newRow("contacts") << "@VictimName" << 6130 << leave << QStringList{"FcomContactLookup.FullName"};
        QTest::newRow("companies") << "@CompanyName" << 1000 << leave << QStringList{"FcomCompanyWork.Name"};
        QTest::newRow("clothing") << "@Description" << 900 << leave
                                  << QStringList{"QClothItem.DescriptionLong", "QGenItem.DescriptionLong"};
        QTest::newRow("no list") << "Notes" << 812 << leave << QStringList{};
    }

    void sources()
    {
        QFETCH(QString, field);
        QFETCH(int, dataSet);
        QFETCH(QString, baseFile);
        QFETCH(QStringList, expected);
        QCOMPARE(names(planFor(field, dataSet, baseFile).sources), expected);
    }

    void fullNameFallsBack()
    {
        // The base file is left empty in both calls, so the data set alone makes the difference:
        // 450 falls back to the contacts, 810 to the staff contacts.
        QCOMPARE(names(planFor(QStringLiteral("FullName"), 450, {}).fallback),
                 QStringList{"FcomContactLookup.FullName"});
        QCOMPARE(names(planFor(QStringLiteral("FullName"), 810, {}).fallback),
                 QStringList{"FContactStaffLookup.FullName"});
    }
};

QTEST_MAIN(TestCriteriaLists)
#include "tst_criterialists.moc"
