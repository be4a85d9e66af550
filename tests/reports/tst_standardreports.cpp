/*
 * Checks the shipped report catalogue for consistency, with neither a window nor a database. One
 * pass over the reports follows each one's keys to its data set, its place in the tree, its table
 * and its fields. The numbers met on the way are gathered and compared at the end with the fixed
 * list.
 */
#include "reports/catalogue/ReportCatalogue.h"

#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/StandardReports.h"

#include <QSet>
#include <QTest>

using namespace ReportCustom;

class TestStandardReports : public QObject
{
    Q_OBJECT

private slots:
    // Every number the option panels name is shipped, filed under a group of its data set, and
    // shows stored columns of the data set's base table.
    void everyReportFitsTheCatalogue()
    {
        const QList<int> named = {451,  461,  510,  515,  520,  535,  540,  601,  606,  712,  724,  732,  734,
                                  735,  736,  750,  812,  822,  824,  1012, 1014, 1112, 1212, 1214, 1312, 1314,
                                  1412, 2000, 2005, 2010, 3000, 4102, 4104, 5112, 5212, 5214, 5312, 5412, 6002,
                                  6012, 6102, 6112, 6114, 6122, 6124, 6132, 6133, 6141, 6202, 6204, 6205, 6212,
                                  6302, 6312, 6322, 6332, 6334, 6342, 6412, 6414, 6422, 6432, 4012};
        QSet<int> shipped;
        for (const Catalogue::StandardReport &report : Catalogue::standardReports()) {
            const QString which = QString::number(report.number);
            // Inserting into the set would hide a duplicate number, so it is looked up first.
            QVERIFY2(!shipped.contains(report.number), qPrintable(which));
            shipped.insert(report.number);
            const DataSetInfo *dataSet = dataSetOf(report.equivKey);
            QVERIFY2(dataSet, qPrintable(which));
            // A report hangs either under a group, whose parent must be the report's top, or
            // directly under a category, where top and parent are the same number.
            if (const Group *group = groupOf(report.parentNumber)) {
                QCOMPARE(group->parent, report.parentTop);
                QCOMPARE(QLatin1String(dataSetOf(group->code)->baseTable), QLatin1String(dataSet->baseTable));
            } else {
                QVERIFY2(categoryOf(report.parentNumber), qPrintable(which)); // issues and remuneration
                QCOMPARE(report.parentTop, report.parentNumber);
            }
            // Drops the last four characters, a dot and a three-letter extension, to get the table
            // name.
            const QString file = QString::fromLatin1(dataSet->file).chopped(4);
            const Engine::TableDef *table = Catalogue::findTable(file);
            QVERIFY2(table, qPrintable(file));
            const QStringList fields = Catalogue::standardReportFields(report.equivKey);
            QVERIFY2(!fields.isEmpty(), qPrintable(which));
            for (const QString &field : fields)
                QVERIFY2(table->column(field), qPrintable(which + QLatin1Char(' ') + field));
            QVERIFY(QByteArray(report.title).size() <= 40);
        }
        // Comparing sets catches a missing report as well as an extra one, whatever their order.
        QCOMPARE(shipped, QSet<int>(named.begin(), named.end()));
    }
};

QTEST_GUILESS_MAIN(TestStandardReports)
#include "tst_standardreports.moc"
