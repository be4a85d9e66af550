/*
 * Runs the field options dialog against a row of a real field grid and checks what its OK button
 * leaves in that row. Each test gets a fresh grid built from a two-field source, opens the dialog
 * on the located row, changes its widgets by object name and then calls ButtonOKClick directly.
 * The def columns are read back from the same table the dialog was given.
 */
#include "ScriptedUiServices.h"

#include "reports/fields/FieldGrid.h"
#include "reports/viewer/TFReportFields.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/FormatLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

// "Extra Field Options" on a row of the field grid.
class TestFieldOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<Engine::MemTable> m_source;
    std::unique_ptr<ReportFieldGrid> m_grid;

    // Locating moves the grid table's one cursor, and the reference returned is the whole table,
    // so a later call for another field also moves what an earlier caller holds. An unknown field
    // aborts the run.
    Engine::MemTable &row(const char *field)
    {
        Engine::MemTable &rows = m_grid->table();
        if (!rows.locate(QStringLiteral("FieldName"), QLatin1String(field)))
            qFatal("no row %s", field);
        return rows;
    }

    static QVariant value(Engine::DataSet &row, const char *column)
    {
        return row.fieldByName(QLatin1String(column))->value();
    }

private slots:
    void init()
    {
        m_source = std::make_unique<Engine::MemTable>();
        m_source->addField(QStringLiteral("Surname"), Engine::FieldType::String, 30);
        m_source->addField(QStringLiteral("Start"), Engine::FieldType::Date);
        m_source->open();
        m_grid = std::make_unique<ReportFieldGrid>();
        m_grid->GridInitialize(*m_source, {}, {});
    }

    void untouchedOkWritesEmptyValues()
    {
        Engine::MemTable &surname = row("Surname");
        Reports::TFReportFields dialog(surname);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("fldTitle"))->text(), value(surname, "Name").toString());
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("fldCaseSens"))->isEnabled());
        QVERIFY(!dialog.findChild<QComboBox *>(QStringLiteral("FldFormat"))->isEnabled());
        QVERIFY(dialog.ButtonOKClick());
        // OK on an untouched dialog succeeds but stores nothing: the title shown came from Name,
        // and defTitle stays null instead of receiving a copy of it.
        QVERIFY(!dialog.edited());
        for (const char *column : {"defTitle", "defWidth", "defFormat"})
            QVERIFY2(value(surname, column).isNull(), column);

        Reports::TFReportFields again(surname);
        again.findChild<QLineEdit *>(QStringLiteral("fldTitle"))->setText(QStringLiteral("Family name"));
        // The key goes in after the text just set, giving "Family name" + "s"; unlike setText it
        // counts as typing by the user.
        QTest::keyClick(again.findChild<QLineEdit *>(QStringLiteral("fldTitle")), Qt::Key_S);
        again.findChild<QSpinBox *>(QStringLiteral("fldWidth"))->setValue(12);
        QVERIFY(again.ButtonOKClick());
        QVERIFY(again.edited());
        QCOMPARE(value(surname, "defTitle").toString(), QStringLiteral("Family names"));
        QCOMPARE(value(surname, "defWidth").toInt(), 12);
    }

    void aDateOffersTheDateFormats()
    {
        Reports::TFReportFields dialog(row("Start"));
        auto *format = dialog.findChild<QComboBox *>(QStringLiteral("FldFormat"));
        QVERIFY(format->isEnabled());
        QCOMPARE(format->count(), int(FormatLists::formats(QStringLiteral("Date")).size()));
        QCOMPARE(format->currentText(), QStringLiteral("Default"));
        QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("fldCaseSens"))->isEnabled());
    }

    void aFailedWriteIsReported()
    {
        ScriptedUiServices ui;
        Engine::MemTable &surname = row("Surname");
        Reports::TFReportFields dialog(surname);
        dialog.findChild<QSpinBox *>(QStringLiteral("fldWidth"))->setValue(40);
        // The hook makes the post fail, so OK returns false, the row leaves edit mode and the 40
        // is not kept.
        surname.beforePost = [](Engine::DataSet &) { throw Engine::EngineError(QStringLiteral("locked")); };
        QVERIFY(!dialog.ButtonOKClick());
        surname.beforePost = {};
        QVERIFY(!surname.isEditing());
        QVERIFY(value(surname, "defWidth").isNull());
        QVERIFY(ui.dialogs.last().text.contains(QStringLiteral("(PRG) ReportFieldForm.ButtonOKClick")));
    }
};

QTEST_MAIN(TestFieldOptions)
#include "tst_fieldoptions.moc"
