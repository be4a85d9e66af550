/*
 * Checks the export in two halves: reading a grid into a GridTable, and writing a GridTable to
 * files. The first uses a live grid with a hidden column and a row selection; the rest start from
 * the fixed table of twoRows and read the resulting files back. exportFiles returns the names it
 * wrote, so a refused or unticked format shows up as a missing name. The tests share one temporary
 * folder and keep apart by using different base names.
 */
#include "ScriptedUiServices.h"

#include "reports/export/TFGridExport.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace GridExport;

// The grid export: the grid's visible columns and rows to HTML, XML, xlsx and text files.
class TestGridExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file that cannot be opened gives "<missing>", which a comparison can tell from a file that
    // exists but is empty.
    static QByteArray contents(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The values need care on output: "@City" is not a legal XML element name, and "Bob <B>" must
    // be escaped in markup but not in plain text.
    static GridTable twoRows()
    {
        return {{"Name", "City"}, {"Surname", "@City"}, {{"Ann", "Paris"}, {"Bob <B>", "Rome"}}};
    }

    // One flag per format, indexed by the format's value; {Html, Text} sets two of them and the
    // rest stay false.
    static QList<bool> ticked(std::initializer_list<int> formats)
    {
        QList<bool> on(FormatCount, false);
        for (int f : formats)
            on[f] = true;
        return on;
    }

private slots:
    void theGridAsShown()
    {
        Engine::MemTable staff;
        staff.addField(QStringLiteral("Surname"), Engine::FieldType::String, 20);
        staff.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        staff.addField(QStringLiteral("City"), Engine::FieldType::String, 20);
        staff.open();
        for (const auto &[name, code, city] : {std::tuple{"Ann", 1, "Paris"}, {"Bob", 2, "Rome"}, {"Cy", 3, "Oslo"}}) {
            staff.append();
            staff.fieldByName(QStringLiteral("Surname"))->setAsString(QLatin1String(name));
            staff.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            staff.fieldByName(QStringLiteral("City"))->setAsString(QLatin1String(city));
            staff.post();
        }
        Toolkit::DataSource source(&staff);
        Toolkit::DataGrid grid;
        grid.setMultiSelect(true);
        grid.setDataSource(&source);
        Toolkit::GridColumn surname{QStringLiteral("Surname"), QStringLiteral("Name")};
        Toolkit::GridColumn code{QStringLiteral("Code"), QStringLiteral("Code")};
        code.visible = false;
        Toolkit::GridColumn city{QStringLiteral("City"), QStringLiteral("Town")};
        grid.setColumns({surname, code, city});

        // With false every row is taken. The hidden Code column is left out of captions, fields
        // and cells alike, and captions follow the column titles, so City appears as Town.
        const GridTable all = gridTable(grid, false);
        QCOMPARE(all.captions, (QStringList{"Name", "Town"}));
        QCOMPARE(all.fields, (QStringList{"Surname", "City"}));
        QCOMPARE(all.rows.size(), 3);
        QCOMPARE(all.rows.at(2), (QStringList{"Cy", "Oslo"}));

        QItemSelectionModel *selection = grid.view()->selectionModel();
        selection->clearSelection();
        // Rows are selected in the order 2, 0, yet the export must give Ann before Cy: grid order
        // counts, not selection order. The Rows flag widens each one-cell index to its whole row.
        for (int row : {2, 0})
            selection->select(grid.view()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const GridTable chosen = gridTable(grid, true);
        QCOMPARE(chosen.rows, (QList<QStringList>{{"Ann", "Paris"}, {"Cy", "Oslo"}}));
    }

    void filesByFormat()
    {
        ScriptedUiServices ui;
        const QString base = m_dir.filePath(QStringLiteral("out/staff"));
        // Quotes round the name are dropped; the folder is made.
        const QStringList written =
            exportFiles(twoRows(), QLatin1Char('"') + base + QLatin1Char('"'), ticked({Html, Text}));
        QCOMPARE(written, (QStringList{base + ".htm", base + ".txt"}));
        // Text has the captions, an empty line, then the rows; each data cell ends in ^ and tabs
        // separate the cells.
        QCOMPARE(contents(base + ".txt"), QByteArray("Name\tCity\r\n\r\nAnn^\tParis^\r\nBob <B>^\tRome^\r\n"));
        const QByteArray html = contents(base + ".htm");
        QVERIFY(html.contains("<th>Name</th><th>City</th>"));
        QVERIFY(html.contains("<td>Bob &lt;B&gt;</td><td>Rome</td>"));
        QVERIFY(!QFile::exists(base + ".xml"));

        QCOMPARE(exportFiles(twoRows(), base, ticked({Xml})), QStringList{base + ".xml"});
        const QByteArray xml = contents(base + ".xml");
        QVERIFY(xml.contains("<grid>"));
        QVERIFY(xml.contains("<Surname>Ann</Surname>"));
        // The @ is replaced by an underscore to make a valid element name.
        QVERIFY(xml.contains("<_City>Paris</_City>"));
        QCOMPARE(xml.count("<row>"), 2);

        QVERIFY(exportFiles(twoRows(), base, ticked({})).isEmpty());
    }

    void anExistingFileAsks()
    {
        ScriptedUiServices ui;
        const QString base = m_dir.filePath(QStringLiteral("keep"));
        QFile old(base + QStringLiteral(".txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Answers are queued before the call that asks: No leaves the old bytes and returns no
        // name, Yes replaces the file.
        ui.answers << DialogAnswer{DialogResult::No, QString()};
        QVERIFY(exportFiles(twoRows(), base, ticked({Text})).isEmpty());
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains(QStringLiteral("File already exists.")));
        QCOMPARE(contents(base + ".txt"), QByteArray("old"));
        ui.answers << DialogAnswer{DialogResult::Yes, QString()};
        QCOMPARE(exportFiles(twoRows(), base, ticked({Text})), QStringList{base + ".txt"});
        QVERIFY(contents(base + ".txt").startsWith("Name\tCity"));
    }

    void theWorkbookReadsBack()
    {
        ScriptedUiServices ui;
        const QString base = m_dir.filePath(QStringLiteral("book"));
        QCOMPARE(exportFiles(twoRows(), base, ticked({Excel})), QStringList{base + ".xlsx"});
        QProcess python;
        // Debian's interpreter, where python3-openpyxl is installed.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import openpyxl,sys\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                     "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r))"),
                      base + QStringLiteral(".xlsx")});
        // This also returns false if the interpreter cannot be started, so that case fails here
        // too.
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // Six values mean the captions are directly followed by the data, with no blank row as in
        // the text file.
        QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("Name|City|Ann|Paris|Bob <B>|Rome"));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
