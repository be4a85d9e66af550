// The risk matrix window and the risk alert: a 3 by 4 matrix shows its 12 cells in a window
// narrowed and shortened by the unused columns and rows; a pick by a cell's shape or by its text
// gives the same labels, risk and alert; the alert list is compared item by item, exactly. With
// PS_SCREENSHOT_DIR set the window is written there as risk_matrix.png.

#include "ScriptedUiServices.h"
#include "WidgetShot.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/RiskMatrix.h"
#include "screens/record/matrix/TFHazardMatrix.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Drives the hazard matrix window without a modal loop: a test builds a matrix, hands it to
// Execute with a memory table, and in the click and key tests shows the window and sends it input.
// The matrix builder gives ten labels a side and a hundred risks whatever x and y are, so that
// these two alone decide how much is in use. Scripted UI services record the alerts, and the
// choice is read back from the window and from the table row.
TMatrix matrixOf(int x, int y)
{
    TMatrix matrix;
    matrix.Prefix = QStringLiteral("hzd");
    matrix.XYFields = QStringLiteral("Category2;Category3");
    matrix.XYLabels = QStringLiteral("Likelihood;Consequence;Risk");
    QStringList values;
    for (int i = 1; i <= 10; ++i)
        values << QStringLiteral("L%1").arg(i);
    for (int i = 1; i <= 10; ++i)
        values << QStringLiteral("C%1").arg(i);
    // The ten column labels come first and the ten row labels after them in one list, so the
    // thirteenth label is C3.
    matrix.XYValues = values.join(QLatin1Char(';'));
    QStringList cells;
    // The list runs column by column, with ten entries for a column even when fewer rows are in
    // use. Column 3, row 4 is entry (3 - 1) * 10 + 4 = 24 and holds 3 * 4 = 12.
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 10; ++row)
            cells << QString::number((column + 1) * (row + 1));
    matrix.Cell = cells.join(QLatin1Char(';'));
    matrix.X = x;
    matrix.Y = y;
    matrix.UseAlertRisks = true;
    matrix.AlertRisks = QStringLiteral("15;12");
    matrix.AlertMessage = QStringLiteral("Tell the safety officer");
    return matrix;
}

} // namespace

class TestRiskMatrixWindow : public QObject
{
    Q_OBJECT

private slots:
    void alertListIsComparedExactly_data();
    void alertListIsComparedExactly();
    void unusedColumnsAndRowsShrinkTheWindow();
    void shapeAndTextPickTheSameCell();
    void cancelChoosesNothing();
};

void TestRiskMatrixWindow::alertListIsComparedExactly_data()
{
    QTest::addColumn<QString>("alerts");
    QTest::addColumn<QString>("risk");
    QTest::addColumn<bool>("alerted");
    QTest::newRow("second of two") << "15;20" << "20" << true;
    QTest::newRow("leading space") << "15;20" << " 20" << false;
    QTest::newRow("other case") << "High;Extreme" << "high" << false;
    // As many items as the list has non-empty ones are compared, by position.
    QTest::newRow("behind an empty item") << ";20" << "20" << false;
    QTest::newRow("empty list") << "" << "" << false;
}

void TestRiskMatrixWindow::alertListIsComparedExactly()
{
    QFETCH(QString, alerts);
    QFETCH(QString, risk);
    QFETCH(bool, alerted);
    TMatrix matrix = matrixOf(5, 5);
    matrix.AlertRisks = alerts;
    QCOMPARE(Custom::IsAlertRisk(risk, matrix), alerted);
    // The switch wins over the list: with it off, even the pair that matched above raises no
    // alert.
    matrix.UseAlertRisks = false;
    QVERIFY(!Custom::IsAlertRisk(risk, matrix));
}

void TestRiskMatrixWindow::unusedColumnsAndRowsShrinkTheWindow()
{
    Engine::MemTable table;
    TFHazardMatrix full;
    const TMatrix whole = matrixOf(10, 10);
    full.Execute(table, whole);
    TFHazardMatrix small;
    const TMatrix matrix = matrixOf(3, 4);
    small.Execute(table, matrix);
    constexpr int Cell = TFHazardMatrix::CellSize;
    // Ten columns less three leaves seven unused, and ten rows less four leaves six; the size
    // differs by that many cells, less a fixed 2 pixels.
    QCOMPARE(full.width() - small.width(), 7 * Cell - 2);
    QCOMPARE(full.height() - small.height(), 6 * Cell - 2);
    int shown = 0;
    // The window has not been shown yet, so isVisible would be false for its children; isVisibleTo
    // tells which of them would appear with it.
    for (const QWidget *shape : small.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^shpCell"))))
        shown += shape->isVisibleTo(&small) ? 1 : 0;
    QCOMPARE(shown, 3 * 4);
    QVERIFY(small.findChild<QWidget *>(QStringLiteral("lblX3"))->isVisibleTo(&small));
    QVERIFY(!small.findChild<QWidget *>(QStringLiteral("lblX4"))->isVisibleTo(&small));
    QVERIFY(!small.findChild<QWidget *>(QStringLiteral("lblY5"))->isVisibleTo(&small));
    QCOMPARE(small.windowTitle(), QStringLiteral("Risk Matrix"));
    QVERIFY(small.windowFlags() & Qt::FramelessWindowHint);
    small.show();
    QVERIFY(TestSupport::grabToPng(small, QStringLiteral("risk_matrix")) || qEnvironmentVariableIsEmpty("PS_SCREENSHOT_DIR"));
}

void TestRiskMatrixWindow::shapeAndTextPickTheSameCell()
{
    ScriptedUiServices ui;
    Engine::MemTable table;
    // UpdateRiskItems writes to these fields, so the two category names have to agree with
    // XYFields in matrixOf.
    for (const char *field : {"Risk", "Category2", "Category3"})
        table.addField(QLatin1String(field), Engine::FieldType::String, 40);
    table.open();
    table.append();
    table.post();
    const TMatrix matrix = matrixOf(5, 5);
    // Column 3, row 4 holds 12, which is on the alert list.
    struct Pick
    {
        const char *widget;
    };
    for (const Pick &pick : {Pick{"shpCell3_4"}, Pick{"lblCell3_4"}}) {
        TFHazardMatrix window;
        window.Execute(table, matrix);
        window.show();
        QWidget *target = window.findChild<QWidget *>(QLatin1String(pick.widget));
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // The risk alone would not show a swap of column and row, as 3 * 4 and 4 * 3 are both 12;
        // the labels do.
        QCOMPARE(window.chosenX(), QStringLiteral("L3"));
        QCOMPARE(window.chosenY(), QStringLiteral("C4"));
        QCOMPARE(window.chosenRisk(), QStringLiteral("12"));
        window.UpdateRiskItems(table);
        QCOMPARE(table.fieldByName(QStringLiteral("Risk"))->asString(), QStringLiteral("12"));
        QCOMPARE(table.fieldByName(QStringLiteral("Category2"))->asString(), QStringLiteral("L3"));
        QCOMPARE(table.fieldByName(QStringLiteral("Category3"))->asString(), QStringLiteral("C4"));
        // Puts the row back, so that the second pick has to write its own values instead of
        // finding those of the first.
        table.cancel();
    }
    // The services outlive both windows, so the list holds one alert for each of the two picks.
    QCOMPARE(ui.dialogs.size(), 2);
    for (const DialogRequest &alert : ui.dialogs) {
        QCOMPARE(alert.kind, DialogKind::OkPicture);
        QCOMPARE(alert.caption, QStringLiteral("Alert"));
        QVERIFY(alert.text.contains(QLatin1String("Tell the safety officer")));
    }
}

void TestRiskMatrixWindow::cancelChoosesNothing()
{
    ScriptedUiServices ui;
    Engine::MemTable table;
    TFHazardMatrix window;
    const TMatrix matrix = matrixOf(5, 5);
    window.Execute(table, matrix);
    window.show();
    // QDialog turns Escape into reject, so the window closes without a pick.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(window.chosenRisk().isEmpty());
    QVERIFY(ui.dialogs.isEmpty());
}

QTEST_MAIN(TestRiskMatrixWindow)
#include "tst_riskmatrixwindow.moc"
