// The risk-matrix definitions: defaults item by item, the copy between hazards and incidents,
// and the editor writing every cell back whatever the counts.

#include "admin/options/TFHazardMatrixSetup.h"
#include "foundation/OptionsStore.h"
#include "foundation/RiskMatrix.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "toolkit/GridColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

using Admin::TFHazardMatrixSetup;

namespace {

// Prefix has to be set before loading, because the option keys are built from it: "hzd" leads to
// keys such as "hzdMatrixCell". Options without keys give the default matrix.
TMatrix loaded(const QString &prefix, const MemIniFile &options)
{
    TMatrix matrix;
    matrix.Prefix = prefix;
    RiskMatrix::LoadRiskMatrix(matrix, options);
    return matrix;
}

} // namespace

// Two kinds of options are used here. Loading and copying work on a local MemIniFile, while the
// editor writes to the shared OptionsStore, so the editor test reads its results from there.
class TestRiskMatrix : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so keys saved by the editor in one test cannot
    // replace the defaults expected in the next.
    void init() { OptionsStore::OptionsIni().clear(); }

    // Qt Test pairs this with the test of the same name without "_data", which then runs once per
    // row; both prefixes must meet identical expectations.
    void withoutKeysBothGetTheDefaultMatrix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("hazards") << "hzd";
        QTest::newRow("incidents") << "inc";
    }
    void withoutKeysBothGetTheDefaultMatrix()
    {
        QFETCH(QString, prefix);
        const TMatrix matrix = loaded(prefix, MemIniFile());
        QCOMPARE(matrix.X, 5);
        QCOMPARE(matrix.Y, 5);
        QVERIFY(!matrix.Enabled);
        QVERIFY(!matrix.UseAlertRisks);
        QCOMPARE(matrix.XYFields, QString("Category2;Category3"));
        QCOMPARE(matrix.XYLabels, QString("Likelihood;Consequence;Risk"));
        // One list holds the labels of both axes, ten places each: items 1 to 10 are columns, 11
        // to 20 rows. With five rows, the last row label is therefore item 15.
        QCOMPARE(RiskMatrix::items(matrix.XYValues, 20).mid(0, 5),
                 QStringList({"Almost Certain", "Likely", "Moderate", "Unlikely", "Rare"}));
        QCOMPARE(RiskMatrix::item(matrix.XYValues, 15), QString("Insignificant"));
        // Rows of the default table, read across the columns.
        const int values[5][5] = {{25, 24, 21, 19, 17}, {23, 22, 20, 15, 14}, {18, 16, 13, 10, 9},
                                  {12, 11, 8, 5, 4},    {7, 6, 3, 2, 1}};
        const QColor orange = Toolkit::colourFromText("$000080FF");
        const QColor cells[5][5] = {{Qt::red, Qt::red, Qt::red, Qt::red, Qt::red},
                                    {Qt::red, Qt::red, Qt::red, orange, orange},
                                    {Qt::red, orange, orange, Qt::yellow, Qt::yellow},
                                    {orange, orange, Qt::yellow, Qt::white, Qt::white},
                                    {Qt::yellow, Qt::yellow, Qt::white, Qt::white, Qt::white}};
        // The stored grid is 10 by 10 whatever X and Y say. Cells outside the 5 by 5 block must
        // have empty text, a white background and a black font.
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 10; ++column) {
                // cellIndex() counts from 0 and item() from 1, hence the + 1.
                const QString text = RiskMatrix::item(matrix.Cell, RiskMatrix::cellIndex(column, row) + 1);
                const bool inBlock = row < 5 && column < 5;
                QCOMPARE(text, inBlock ? QString::number(values[row][column]) : QString());
                QCOMPARE(RiskMatrix::cellColour(matrix, column, row), inBlock ? cells[row][column] : QColor(Qt::white));
                const bool whiteFont = inBlock && (cells[row][column] == Qt::red || cells[row][column] == orange);
                QCOMPARE(RiskMatrix::fontColour(matrix, column, row), whiteFont ? QColor(Qt::white) : QColor(Qt::black));
            }
        }
        // 100 items need 99 separators, so the empty cells at the end are stored too.
        QCOMPARE(matrix.Cell.count(';'), 99);
    }

    void copyKeepsTheTargetsFieldsAndSwitch()
    {
        MemIniFile options;
        TMatrix incident = loaded("inc", options);
        // Each value set here differs from the target's, so the checks can tell a copied value
        // from a kept one.
        incident.X = 3;
        incident.Cell = "9;8;7";
        incident.XYFields = "Category9;Category8";
        incident.AlertRisks = "9;8";
        incident.Enabled = false;
        TMatrix hazard = loaded("hzd", options);
        hazard.Enabled = true;
        hazard.XYFields = "Category;Category4";
        // The source comes first, the target second. The call changes the target in memory and
        // also writes it to the options under the target's own prefix.
        RiskMatrix::CopyMatrix(incident, hazard, options);
        QCOMPARE(hazard.Prefix, QString("hzd"));
        QCOMPARE(hazard.XYFields, QString("Category;Category4"));
        QVERIFY(hazard.Enabled);
        QCOMPARE(hazard.X, 3);
        QCOMPARE(hazard.Cell, QString("9;8;7"));
        QCOMPARE(options.readString("OptionsCustom", "hzdMatrixCell"), QString("9;8;7"));
        QCOMPARE(options.readString("OptionsCustom", "hzdAlertRisks"), QString("9;8"));
        // The options began empty, so a missing key shows that the copy never wrote the field
        // names or the switch, rather than writing the old values back.
        QVERIFY(!options.valueExists("OptionsCustom", "hzdMatrixXYFields"));
        QVERIFY(!options.valueExists("OptionsCustom", "hzdMatrixEnabled"));
        QCOMPARE(loaded("hzd", options).X, 3);
    }

    void editorWritesEveryCellWhateverTheCounts()
    {
        TMatrix matrix = loaded("hzd", MemIniFile());
        matrix.CellColour.clear(); // empty colours read as white cells with black text
        matrix.CellFont.clear();
        TFHazardMatrixSetup editor;
        // The editor works directly on this matrix: the new X is visible in it at once, before the
        // window closes. The matrix must therefore outlive the editor.
        editor.Execute(matrix);
        QCOMPARE(editor.fieldX()->count(), 4);
        // With X at 3, columns 0 to 2 stay enabled and column 3 onwards is disabled. Y is still 5,
        // so cell (2, 4), the last row of the last active column, remains editable.
        editor.xCount()->setValue(3);
        QCOMPARE(matrix.X, 3);
        QVERIFY(editor.xLabel(2)->isEnabled());
        QVERIFY(!editor.xLabel(3)->isEnabled());
        QVERIFY(!editor.cell(3, 0)->isEnabled());
        QVERIFY(!editor.cell(9, 9)->isEnabled());
        QVERIFY(editor.cell(2, 4)->isEnabled());
        editor.useFieldX()->setChecked(false);
        // A ';' would move every later item: the edits refuse it.
        editor.cell(0, 0)->clear();
        // Typing goes through key events so that the edit's own filtering takes part. The cell was
        // cleared first because it held the default 25, which would otherwise mix with the typed
        // digits.
        QTest::keyClicks(editor.cell(0, 0), "2;6");
        QCOMPARE(editor.cell(0, 0)->text(), QString("26"));
        QTest::keyClicks(editor.yLabel(0), "Dire;");
        QCOMPARE(editor.yLabel(0)->text(), QString("CatastrophicDire"));
        editor.setCellColour(RiskMatrix::cellIndex(1, 1), Qt::green);
        // Leaving through reject() does not discard the edits; the checks below find them in the
        // store.
        editor.reject();

        MemIniFile &options = OptionsStore::OptionsIni();
        QCOMPARE(options.readInteger("OptionsCustom", "hzdMatrixX"), qint64(3));
        // Unticking the X field empties the first name but keeps the separator, so Category3 stays
        // in second place as the Y field.
        QCOMPARE(matrix.XYFields, QString(";Category3"));
        QCOMPARE(options.readString("OptionsCustom", "hzdMatrixXYFields"), QString(";Category3"));
        const TMatrix back = loaded("hzd", options);
        QCOMPARE(RiskMatrix::item(back.Cell, 1), QString("26"));
        QCOMPARE(RiskMatrix::item(back.Cell, RiskMatrix::cellIndex(3, 0) + 1), QString("19")); // disabled, kept
        QCOMPARE(RiskMatrix::items(back.Cell, 100).size(), 100);
        // Counting separators in the raw string confirms the 100 stored cells independently of how
        // items() splits it.
        QCOMPARE(back.Cell.count(';'), 99);
        // The colour lists were emptied before the editor opened, yet they come back with explicit
        // names for untouched cells.
        QCOMPARE(RiskMatrix::item(back.CellColour, 1), QString("clWhite"));
        QCOMPARE(RiskMatrix::item(back.CellFont, 1), QString("clBlack"));
        QCOMPARE(RiskMatrix::cellColour(back, 1, 1), QColor(Qt::green));
        // Item 11 is the first row label, after the ten column places.
        QCOMPARE(RiskMatrix::item(back.XYValues, 11), QString("CatastrophicDire"));
    }

    // A field the list does not offer cannot be written by the matrix window.
    void onlyListedFieldsAreNamed()
    {
        TMatrix matrix = loaded("hzd", MemIniFile());
        matrix.XYFields = "Code;Category9";
        TFHazardMatrixSetup editor;
        editor.Execute(matrix);
        editor.accept();
        // Both names are dropped, leaving two empty items. Category9 is a real choice for
        // incidents, as the next check shows, so the permitted names depend on the prefix.
        QCOMPARE(matrix.XYFields, QString(";"));
        QCOMPARE(RiskMatrix::axisFields("inc").last(), QString("Category9"));
    }
};

// The editor is a widget, so the test needs the full application object that this macro creates.
QTEST_MAIN(TestRiskMatrix)
#include "tst_riskmatrix.moc"
