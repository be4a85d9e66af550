/*
 * Checks how users' own names for table fields and window kinds are offered, saved and read back.
 * The field rules are run directly on a small in-memory table, while the window is driven through
 * its grids over the shared modules. Field names end up in the dictionary data set, and kind names
 * in the options text of the Registration row and in the global FormInfo. Each test starts from
 * newly loaded form and tab tables, which the window borrows through links().
 */
#include "../data/tst_staffpay_modules.h"
#include "TestBackend.h"

#include "engine/MemTable.h"
#include "foundation/OptionsStore.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/utilities/fielddescriptions/FieldDescriptionRules.h"
#include "screens/utilities/fielddescriptions/TfrmFieldDescription.h"
#include "shared/MemIniFile.h"
#include "shared/ShareState.h"

#include <QTabWidget>
#include <QTableWidget>

class TestFieldDescriptions : public QObject
{
    Q_OBJECT
    std::unique_ptr<StaffPayModules> m;
    // In-memory lists of window kinds and their tabs, filled by init() and lent to the window by
    // pointer.
    std::unique_ptr<Engine::MemTable> m_form, m_tab;

    // One shared cursor: alias(), fillRows() and saveRows() all work on it, so its position must
    // not be relied on between calls.
    Engine::DataSet &dictionary() { return m->common->dataSet(QStringLiteral("TcomFieldDef")); }
    // Rereads the dictionary and looks up one field of the sample table. An invalid QVariant means
    // there is no such row, which is how the test shows that "Hidden" was never entered.
    QVariant alias(const QString &field, const char *column)
    {
        Engine::DataSet &fields = dictionary();
        fields.refresh();
        if (!fields.locate(QStringLiteral("TableName;FieldName"), QVariantList{QStringLiteral("Sample.DAT"), field}))
            return QVariant();
        return fields.fieldByName(QLatin1String(column))->value();
    }
    // Parses the saved options through a new cursor into a separate object, so the result shows
    // what was written and not what the program still holds in memory.
    MemIniFile storedOptions()
    {
        auto registration = m->fixture->newCursor(QStringLiteral("Registration"));
        MemIniFile ini;
        OptionsStore::locatePrimaryRow(*registration, QStringLiteral("HR"));
        ini.setText(registration->fieldByName(QStringLiteral("IniSettings"))->asString());
        return ini;
    }
    // The links are plain pointers into this test's members, so a window built from them must be
    // gone before cleanup() runs.
    TfrmFieldDescription::Links links()
    {
        TfrmFieldDescription::Links links;
        links.memForm = m_form.get();
        links.memTab = m_tab.get();
        links.tableDefs = &m->common->dataSet(QStringLiteral("TcomTableDef"));
        links.fieldDefs = &dictionary();
        links.registration = &m->fixture->table(QStringLiteral("Registration"));
        links.modules = {m->custom.get(), m->common.get()};
        links.currentKind = 2;
        return links;
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<StaffPayModules>();
        ShareState::instance().ProductCode = QStringLiteral("HR");
        m_form = std::make_unique<Engine::MemTable>();
        m_tab = std::make_unique<Engine::MemTable>();
        // The columns have to be defined before load() can fill the two tables.
        FormCatalogue::defineFormTable(*m_form);
        FormCatalogue::defineTabTable(*m_tab);
        FormCatalogue::load(*m_form, *m_tab, m->fixture->options());
        dictionary().open();
    }
    void cleanup()
    {
        m_form.reset();
        m_tab.reset();
        m.reset();
    }

    void fieldsFillRowsOfThreeAndSaveTheirAliases();
    void aTableWithoutMainComponentIsRefused();
    void aRenamedKindIsWrittenAndReadBack();
    void screenshots();
};

void TestFieldDescriptions::fieldsFillRowsOfThreeAndSaveTheirAliases()
{
    Engine::MemTable sample;
    for (const char *name : {"Code", "Surname", "FirstName", "Phone", "Mobile", "Email", "Notes", "Hidden"})
        sample.addField(QLatin1String(name), Engine::FieldType::String, 20);
    sample.fieldByName(QStringLiteral("Surname"))->setDisplayLabel(QStringLiteral("Family name"));
    // Tag 3 keeps a field out of the rows and out of the dictionary, leaving seven of the eight.
    sample.fieldByName(QStringLiteral("Hidden"))->setTag(3);
    // An entry that already exists, spelled in another case than the table and field it belongs
    // to.
    m->fixture->addRow("rbField", {{"TableName", "SAMPLE.DAT"}, {"FieldName", "phone"}, {"FieldAlias", "Phone"},
                                   {"UserAlias", "Work phone"}, {"IgnoreFlag", false}});
    QList<FieldDescriptions::Row> rows = FieldDescriptions::fillRows(sample, dictionary(), QStringLiteral("Sample.DAT"));
    // Seven fields in threes make three rows: Code to FirstName, Phone to Email, then Notes at
    // index 6 in row 2, column 0, followed by two empty cells.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2)[0].name, QStringLiteral("Notes"));
    QVERIFY(rows.at(2)[1].name.isEmpty());
    QCOMPARE(rows.at(0)[1].label, QStringLiteral("Family name"));
    QCOMPARE(rows.at(1)[0].description, QStringLiteral("Work phone")); // the existing row, any case
    // Filling the rows also enters missing fields in the dictionary, with the label as the user's
    // name and IgnoreFlag set.
    QCOMPARE(alias("Surname", "UserAlias").toString(), QStringLiteral("Family name"));
    QCOMPARE(alias("Surname", "IgnoreFlag").toBool(), true);
    QVERIFY(!alias("Hidden", "FieldName").isValid());

    rows[0][1].description = QStringLiteral("Last name");
    rows[1][0].description = QStringLiteral("Phone"); // back to its label
    FieldDescriptions::saveRows(rows, dictionary(), QStringLiteral("Sample.DAT"));
    QCOMPARE(alias("Surname", "UserAlias").toString(), QStringLiteral("Last name"));
    dictionary().refresh();
    // Located by its lower-case name, as the existing row is updated and keeps its own spelling.
    QVERIFY(dictionary().locate(QStringLiteral("FieldName"), QStringLiteral("phone")));
    QCOMPARE(dictionary().fieldByName(QStringLiteral("UserAlias"))->asString(), QStringLiteral("Phone"));
}

void TestFieldDescriptions::aTableWithoutMainComponentIsRefused()
{
    // The table name is given in lower case and still leads to the TStaff component.
    QVERIFY(FieldDescriptions::mainComponent(QStringLiteral("staff.dat"), links().modules));
    QCOMPARE(FieldDescriptions::mainComponent(QStringLiteral("staff.dat"), links().modules)->name(),
             QStringLiteral("TStaff"));
    QVERIFY(!FieldDescriptions::offeredTable(QStringLiteral("EMAIL.DAT")));
    TfrmFieldDescription window(links());
    // No component belongs to this name, so the window reports it once and keeps the grid hidden.
    // The same window must still accept a proper table afterwards.
    window.chooseTable(QStringLiteral("Nothing.DAT"));
    QCOMPARE(m->fixture->ui.dialogs.size(), 1);
    QCOMPARE(m->fixture->ui.dialogs.first().text, QStringLiteral("Fields in table (Nothing.DAT) cannot be modified"));
    QVERIFY(window.findChild<QTableWidget *>(QStringLiteral("grdDescriptions"))->isHidden());
    window.chooseTable(QStringLiteral("Passport.DAT"));
    QVERIFY(window.descriptions().recordCount() > 0);
}

void TestFieldDescriptions::aRenamedKindIsWrittenAndReadBack()
{
    // The options as the program loaded them at start-up ...
    TtvnDBISAMTable &registration = m->fixture->table(QStringLiteral("Registration"));
    QVERIFY(OptionsStore::locatePrimaryRow(registration, QStringLiteral("HR")));
    MemoIniStore(m->fixture->options(), registration, QStringLiteral("IniSettings")).load();
    // ... and an option another workstation saved since.
    {
        // A cursor and an options object of its own stand for the other workstation, so the
        // program's options in memory do not learn of the change.
        auto other = m->fixture->newCursor(QStringLiteral("Registration"));
        QVERIFY(OptionsStore::locatePrimaryRow(*other, QStringLiteral("HR")));
        MemIniFile theirs;
        MemoIniStore store(theirs, *other, QStringLiteral("IniSettings"));
        store.load();
        theirs.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("emailMode"), QStringLiteral("2"));
        store.writeBack();
    }
    {
        TfrmFieldDescription window(links());
        auto *kinds = window.findChild<QTableWidget *>(QStringLiteral("grdForms"));
        QVERIFY(kinds->rowCount() > 2);
        int biography = -1;
        // The row is found by its description, since the grid's order need not match the index in
        // FormInfo; -1 means not found.
        for (int row = 0; row < kinds->rowCount(); ++row)
            if (kinds->item(row, 0)->text() == TovrinCommon::FormInfo[2].Description)
                biography = row;
        QVERIFY(biography >= 0);
        // Column 0 shows the description and column 1 holds the name the user may change.
        kinds->item(biography, 1)->setText(QStringLiteral("People"));
        window.accept();
    }
    QCOMPARE(TovrinCommon::FormInfo[2].Name, QStringLiteral("People"));
    const MemIniFile stored = storedOptions();
    // Saving the kinds must keep the other workstation's emailMode, so the window cannot simply
    // write back the options loaded at start-up.
    QCOMPARE(stored.readString(QStringLiteral("OptionsCustom"), QStringLiteral("emailMode")), QStringLiteral("2"));
    // A kind that was not renamed is stored as well, its text beginning with its code.
    QVERIFY(stored.readString(QStringLiteral("Forms"), QStringLiteral("1")).startsWith(TovrinCommon::FormInfo[1].Code));
    // Read back as the next start reads it.
    Engine::MemTable forms, tabs;
    FormCatalogue::defineFormTable(forms);
    FormCatalogue::defineTabTable(tabs);
    // Loads into empty tables from the stored text alone. FormInfo is global and is filled again
    // here, so the new name has to survive the round trip.
    FormCatalogue::load(forms, tabs, stored);
    QCOMPARE(TovrinCommon::FormInfo[2].Name, QStringLiteral("People"));
    QCOMPARE(tabs.recordCount(), m_tab->recordCount());
    // The form table is only lent to the window, which must not leave a filter on it.
    QVERIFY(!m_form->isFiltered());
}

// Pictures of both pages for review, under Xvfb: PS_SCREENSHOT_DIR names their folder.
void TestFieldDescriptions::screenshots()
{
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("PS_SCREENSHOT_DIR is not set");
    TfrmFieldDescription window(links());
    window.show();
    // Runs the event loop for a moment so the window is laid out and painted before it is grabbed.
    QTest::qWait(200);
    // The folder has to exist already, as saving a picture does not create it.
    QVERIFY(window.grab().save(folder + QStringLiteral("/descriptions-function.png")));
    auto *pages = window.findChild<QTabWidget *>();
    pages->setCurrentIndex(1);
    window.chooseTable(QStringLiteral("Passport.DAT"));
    QTest::qWait(200);
    QVERIFY(window.grab().save(folder + QStringLiteral("/descriptions-tables.png")));
}

// Supplies main(); the moc file follows because the test class is declared in this source file.
QTEST_MAIN(TestFieldDescriptions)
#include "tst_fielddescriptions.moc"
