/*
 * Exercises the code table window TFTables through its own handlers and checks what it leaves in
 * the tables. init builds the modules and a small tree of TableCode rows, with Table and rbField
 * rows that decide which parameters a list shows. A test adds its rows, calls open, focuses a code
 * and then clicks through NavigatorNavClick or the import handlers. Results are read back with
 * stored or a new cursor, and from the dialogs the fixture's user interface recorded. Deleting
 * rows and parsing import lines are also tested directly, without a window.
 */
#include "../data/tst_staffpay_modules.h"
#include "TestBackend.h"

#include "engine/Errors.h"
#include "shared/custom/LeaveAccrualRows.h"
#include "screens/utilities/codetables/CodeTableRules.h"
#include "screens/utilities/codetables/TFTables.h"
#include "toolkit/DBLineEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using HR = HrFixture;

namespace {

constexpr qint64 TopHR = 90001, Training = 90002, Accounting = 90003, Ledger = 90004;
constexpr qint64 Durations = CodeTables::CourseDurations, Leave = CodeTables::LeaveTypes;
constexpr qint64 AccrualCounterStart = 700;

} // namespace

class TestCodeTables : public QObject
{
    Q_OBJECT
    std::unique_ptr<StaffPayModules> m;
    std::unique_ptr<TFTables> w;

    HrFixture &f() { return *m->fixture; }
    QVariant stored(const QString &table, qint64 code, const QString &field) { return m->stored(table, code, field); }
    // Texts of the dialogs so far, oldest first. The list grows through a test, and the deletion
    // questions are not in it: those are recorded apart, in deleteDialogs.
    QStringList shown() const
    {
        QStringList texts;
        for (const DialogRequest &dialog : m->fixture->ui.dialogs)
            texts << dialog.text;
        return texts;
    }
    // Ends the whole run when a control is missing, so the callers can use the result without a
    // null test.
    template<typename T>
    T *child(const char *name) const
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    bool enabled(const char *name) const { return child<QWidget>(name)->isEnabled(); }
    // The caption labels are Label3 to Label14 and come back in that order; numbers without a
    // label are passed over. isHidden is asked, not isVisible, because open does not show the
    // window and no child of it would count as visible.
    QStringList visibleCaptions() const
    {
        QStringList captions;
        for (int n = 3; n <= 14; ++n) {
            auto *label = w->findChild<QLabel *>(QStringLiteral("Label%1").arg(n));
            if (label && !label->isHidden())
                captions << label->text();
        }
        return captions;
    }
    // Replaces the protection letters of one entry, straight in the table. A QVERIFY that fails in
    // here leaves only this helper: the test is marked as failed but goes on.
    void setProtection(qint64 code, const QString &letters)
    {
        TtvnDBISAMTable &codes = f().table(QStringLiteral("TableCode"));
        codes.refresh();
        QVERIFY(codes.locate(QStringLiteral("Code"), code));
        codes.edit();
        codes.fieldByName(QStringLiteral("Protected"))->setAsString(letters);
        codes.post();
    }
    void setDefault(qint64 code, bool on)
    {
        TtvnDBISAMTable &codes = f().table(QStringLiteral("TableCode"));
        codes.refresh();
        QVERIFY(codes.locate(QStringLiteral("Code"), code));
        codes.edit();
        codes.fieldByName(QStringLiteral("ParameterLogic1"))->setAsBoolean(on);
        codes.post();
    }
    int accrualsOf(qint64 leave)
    {
        auto rows = f().newCursor(QStringLiteral("LeaveAccrual"));
        rows->setFilter(QStringLiteral("LeaveCode = %1").arg(leave));
        rows->setFiltered(true);
        return rows->recordCount();
    }
    void open() { w = std::make_unique<TFTables>(CodeTables::liveModules()); }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<StaffPayModules>();
        // HR holds Training, which holds the two lists CourseDur and LeaveTypes; Accounting holds
        // Ledger. ParentCode 0 marks a top category. The entries of the two lists come with the
        // fixture.
        f().addRow("TableCode", {{"Code", TopHR}, {"ParentCode", 0}, {"DescriptionLong", "HR"}, {"Protected", "N"}});
        f().addRow("TableCode", {{"Code", Training}, {"ParentCode", TopHR}, {"DescriptionLong", "Training"},
                                 {"Protected", "AN"}});
        f().addRow("TableCode", {{"Code", Durations}, {"ParentCode", Training}, {"DescriptionLong", "CourseDur"},
                                 {"Protected", "AN"}});
        f().addRow("TableCode", {{"Code", Leave}, {"ParentCode", Training}, {"DescriptionLong", "LeaveTypes"},
                                 {"Protected", "AN"}});
        f().addRow("TableCode", {{"Code", Accounting}, {"ParentCode", 0}, {"DescriptionLong", "Accounting"}});
        f().addRow("TableCode", {{"Code", Ledger}, {"ParentCode", Accounting}, {"DescriptionLong", "Ledger"}});
        f().addRow("TableCode", {{"Code", CustomDataShare::LeaveAccrualCounter},
                                 {"ParameterNumber1", AccrualCounterStart}});
        // The six entries get the same letters that the window gives a newly added one. A test
        // that needs a protected entry overwrites them, as UnitHours gets AN before a list
        // deletion.
        for (qint64 code : {HR::UnitWeeks, HR::UnitDays, HR::UnitHours, HR::AnnualLeave, HR::SickLeave,
                            HR::LongServiceLeave})
            setProtection(code, QStringLiteral("DMN"));
        // Each letter of ParameterFlag switches one parameter by its position. Here 2, 13 and 14
        // are Y, which gives the captions Category, the alias behind ^77 and 999; for CourseDur 5
        // and 13 are Y, which gives Hours and Default.
        f().addRow("Table", {{"Table", Leave}, {"Description", "LeaveTypes"}, {"ParameterFlag", "NYNNNNNNNNNNYY"},
                             {"ParameterString1", "Category"}, {"ParameterLogic1", "^77"},
                             {"ParameterLogic2", "^999"}});
        f().addRow("Table", {{"Table", Durations}, {"Description", "CourseDur"}, {"ParameterFlag", "NNNNYNNNNNNNYN"},
                             {"ParameterNumber2", "Hours"}, {"ParameterLogic1", "Default"}});
        f().addRow("rbField", {{"Id", 77}, {"TableName", "Leave.DAT"}, {"FieldName", "Paid"},
                               {"FieldAlias", "Paid"}, {"UserAlias", "Paid leave"}});
    }
    void cleanup()
    {
        // The window goes first, while the modules it works on still exist. The members are
        // declared in the order that gives the same result without cleanup.
        w.reset();
        m.reset();
    }

    void groupsAndTopsOfferNoParameters();
    void aListsEntriesShowTheirParameters();
    void anAddedLeaveTypeIsUserProtectedWithZeroAccruals();
    void aDurationDefaultClearsTheOthers();
    void leaveTypesInUseAreNotDeleted();
    void aListDeleteKeepsWhatIsProtected();
    void aFailingRowDeletesNothing();
    void importLinesGiveEntries_data();
    void importLinesGiveEntries();
    void anImportFileAddsItsEntries();
    void accountingStaysShut();
    void screenshots();
};

void TestCodeTables::groupsAndTopsOfferNoParameters()
{
    open();
    // An entry with parameters is focused first, so the empty captions after it show that moving
    // to the group cleared them.
    QVERIFY(w->focusCode(HR::AnnualLeave));
    QVERIFY(!visibleCaptions().isEmpty());
    QVERIFY(w->focusCode(Training));
    QVERIFY(visibleCaptions().isEmpty());
    QVERIFY(!enabled("Delete"));
    QVERIFY(!enabled("BImport"));
    QVERIFY(enabled("Add"));
    // A top category reads no letters: not even those of the group focused before.
    QVERIFY(w->focusCode(TopHR));
    QVERIFY(!enabled("Add"));
    QVERIFY(child<QLineEdit>("DBEdit2")->isReadOnly());
    // The call goes past the disabled button, so it shows that the handler refuses on its own and
    // says why.
    w->NavigatorNavClick(QStringLiteral("Add"));
    QCOMPARE(shown(), QStringList{QStringLiteral("(C41) Cannot add sub-entry at this level")});
}

void TestCodeTables::aListsEntriesShowTheirParameters()
{
    open();
    QVERIFY(w->focusCode(HR::AnnualLeave));
    // "^77" is the dictionary's alias, "^999" names no field, letter 14 has its caption only.
    QCOMPARE(visibleCaptions(), (QStringList{"Category", "Paid leave", "999"}));
    QVERIFY(!child<QWidget>("TableLookupCombo1")->isHidden());
    QVERIFY(!child<QWidget>("DBCheckBox1")->isHidden());
    // The second check box stays hidden although its caption 999 is shown, because ^999 finds no
    // rbField row to stand behind it.
    QVERIFY(child<QWidget>("DBCheckBox2")->isHidden());
    QVERIFY(child<QWidget>("DBSpinEdit1")->isHidden());
    QVERIFY(w->focusCode(HR::UnitDays));
    QCOMPARE(visibleCaptions(), (QStringList{"Hours", "Default"}));
    QVERIFY(!child<QWidget>("DBSpinEdit1")->isHidden());
    QVERIFY(child<QWidget>("TableLookupCombo1")->isHidden());
}

void TestCodeTables::anAddedLeaveTypeIsUserProtectedWithZeroAccruals()
{
    Engine::DataSet &lookup = m->custom->dataSet(QStringLiteral("QAccrualType"));
    // Opened before the add, so the later count shows that a data set already open picks up the
    // new type.
    lookup.open();
    const int typesBefore = lookup.recordCount();
    open();
    QVERIFY(w->focusCode(Leave));
    w->NavigatorNavClick(QStringLiteral("Add"));
    Engine::Table &codes = w->cursor();
    QCOMPARE(codes.state(), Engine::DataSetState::Insert);
    // The row already has its code but is not posted yet; the two descriptions below are written
    // into this pending insert.
    const qint64 code = codes.fieldByName(QStringLiteral("Code"))->asInteger();
    QCOMPARE(code, qint64(10101));
    codes.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(QStringLiteral("Study"));
    codes.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(QStringLiteral("Study Leave"));
    QVERIFY(w->focusCode(Leave)); // moving on saves it
    QVERIFY2(shown().isEmpty(), qPrintable(shown().join(u'|')));

    // What the window fills in by itself: the protection letters, the parent taken from the
    // focused list, and ParameterLogic1, the flag captioned Paid leave, set to true.
    QCOMPARE(stored("TableCode", code, "Protected").toString(), QStringLiteral("DMN"));
    QCOMPARE(stored("TableCode", code, "ParentCode").toLongLong(), Leave);
    QVERIFY(stored("TableCode", code, "ParameterLogic1").toBool());
    // One zero row per employee, keyed after counter 317, which moved past them.
    auto rows = f().newCursor(QStringLiteral("LeaveAccrual"));
    rows->setFilter(QStringLiteral("LeaveCode = %1").arg(code));
    rows->setFiltered(true);
    QCOMPARE(rows->recordCount(), 3);
    QList<qint64> keys;
    for (rows->first(); !rows->eof(); rows->next()) {
        keys << rows->fieldByName(QStringLiteral("Code"))->asInteger();
        QCOMPARE(rows->fieldByName(QStringLiteral("Total"))->asFloat(), 0.0);
    }
    // The filter promises no key order, hence the sort. Three different keys with a span of 2 are
    // consecutive, such as 701, 702 and 703, and the counter must have reached the last one so
    // that the next draw cannot repeat it.
    std::sort(keys.begin(), keys.end());
    QVERIFY(keys.first() > AccrualCounterStart);
    QCOMPARE(keys.last() - keys.first(), qint64(2));
    QVERIFY(stored("TableCode", CustomDataShare::LeaveAccrualCounter, "ParameterNumber1").toLongLong() >= keys.last());
    // The list's lookups show it, and the entry itself takes no entries.
    QCOMPARE(lookup.recordCount(), typesBefore + 1);
    QVERIFY(w->focusCode(code));
    QVERIFY(!enabled("Add"));
    QVERIFY(enabled("Delete"));
    QVERIFY(!child<QLineEdit>("DBEdit1")->isReadOnly());
}

void TestCodeTables::aDurationDefaultClearsTheOthers()
{
    // All three start as the default, written straight to the table. Nothing is edited in the
    // window: opening it and focusing UnitDays is enough to keep that flag and clear the other
    // two.
    setDefault(HR::UnitWeeks, true);
    setDefault(HR::UnitHours, true);
    setDefault(HR::UnitDays, true);
    open();
    QVERIFY(w->focusCode(HR::UnitDays));
    QVERIFY(stored("TableCode", HR::UnitDays, "ParameterLogic1").toBool());
    QVERIFY(!stored("TableCode", HR::UnitWeeks, "ParameterLogic1").toBool());
    QVERIFY(!stored("TableCode", HR::UnitHours, "ParameterLogic1").toBool());
}

void TestCodeTables::leaveTypesInUseAreNotDeleted()
{
    // Three cases: AnnualLeave is given an accrual of 4.0, SickLeave a leave row, and
    // LongServiceLeave an accrual with a total of 0.0, which does not count as use.
    f().addRow("LeaveAccrual", {{"Code", 801}, {"StaffCode", HR::StaffSmith}, {"LeaveCode", HR::AnnualLeave},
                                {"Total", 4.0}});
    f().addRow("Leave", {{"Code", 811}, {"StaffCode", HR::StaffSmith}, {"LeaveCode", HR::SickLeave}});
    f().addRow("LeaveAccrual", {{"Code", 802}, {"StaffCode", HR::StaffSmith}, {"LeaveCode", HR::LongServiceLeave},
                                {"Total", 0.0}});
    open();
    for (qint64 code : {HR::AnnualLeave, HR::SickLeave}) {
        QVERIFY(w->focusCode(code));
        w->NavigatorNavClick(QStringLiteral("Delete"));
        QVERIFY(stored("TableCode", code, "Code").isValid());
    }
    QCOMPARE(shown(), (QStringList{"(C43) Deletion rejected. Employee Leave Accruals found.",
                                   "(C43) Deletion rejected.  Employee Leave found."}));
    QVERIFY(w->focusCode(HR::LongServiceLeave));
    w->NavigatorNavClick(QStringLiteral("Delete"));
    QVERIFY2(!stored("TableCode", HR::LongServiceLeave, "Code").isValid(), qPrintable(shown().join(u'|')));
    // The zero accrual goes together with its leave type, and the message count below stays at 2,
    // so no refusal was added.
    QCOMPARE(accrualsOf(HR::LongServiceLeave), 0);
    QCOMPARE(shown().size(), 2);
}

void TestCodeTables::aListDeleteKeepsWhatIsProtected()
{
    // AN instead of DMN takes UnitHours out of the deletion. Of the three durations two are then
    // deletable and one is not, which are the numbers the synopsis must show.
    setProtection(HR::UnitHours, QStringLiteral("AN"));
    open();
    QVERIFY(w->focusCode(Durations));
    QVERIFY(enabled("Delete"));
    w->NavigatorNavClick(QStringLiteral("Delete"));
    QCOMPARE(f().ui.deleteDialogs.size(), 1);
    const DeleteDialogRequest &asked = f().ui.deleteDialogs.first();
    QCOMPARE(asked.message, QStringLiteral("Delete items contained in and below CourseDur?"));
    QCOMPARE(asked.synopsis,
             QStringLiteral("2 table entries will be deleted\r1 protected table entries will not be deleted\r"));
    QCOMPARE(asked.warning, QStringLiteral("Please ensure you REALLY want to do this!"));
    QVERIFY(!stored("TableCode", HR::UnitWeeks, "Code").isValid());
    QVERIFY(!stored("TableCode", HR::UnitDays, "Code").isValid());
    QVERIFY(stored("TableCode", HR::UnitHours, "Code").isValid());
    // The list itself survives, as the deletion covers only its entries, and the tree returns to
    // it. Tree items keep their code under Qt::UserRole.
    QVERIFY(stored("TableCode", Durations, "Code").isValid());
    QCOMPARE(child<QTreeWidget>("TableTreeView")->currentItem()->data(0, Qt::UserRole).toLongLong(), Durations);

    // Nothing left that may go: told so, nothing asked.
    w->NavigatorNavClick(QStringLiteral("Delete"));
    QCOMPARE(f().ui.deleteDialogs.size(), 1);
    QCOMPARE(f().ui.dialogs.last().caption, QStringLiteral("Info!"));
    QVERIFY(f().ui.dialogs.last().text.contains(QLatin1String("No allowable items contained in and below")));
}

// Works on deleteRows alone. The callback throws on its second call, by when the first code has
// already passed. Both rows must still be there, so a failure on one row leaves none deleted, and
// the exception still reaches the caller.
void TestCodeTables::aFailingRowDeletesNothing()
{
    TtvnDBISAMTable &codes = f().table(QStringLiteral("TableCode"));
    codes.refresh();
    int seen = 0;
    QVERIFY_THROWS_EXCEPTION(Engine::StateError,
                             CodeTables::deleteRows(codes, {HR::UnitWeeks, HR::UnitDays},
                                                    [&seen](qint64) {
                                                        if (++seen == 2)
                                                            throw Engine::StateError(QStringLiteral("locked"));
                                                    }));
    QVERIFY(stored("TableCode", HR::UnitWeeks, "Code").isValid());
    QVERIFY(stored("TableCode", HR::UnitDays, "Code").isValid());
}

void TestCodeTables::importLinesGiveEntries_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("longText");
    QTest::newRow("pair") << " Perm , Permanent " << "Perm" << "Permanent";
    QTest::newRow("one item") << "Solo" << "Solo" << "";
    QTest::newRow("further items") << "WVisa, Working Visa, extra" << "WVisa" << "Working Visa";
    // The short text is cut at 10 characters and the long text at 80: the 12 letters lose K and L,
    // and the 90 x lose ten.
    QTest::newRow("cut") << QStringLiteral("ABCDEFGHIJKL,") + QString(90, u'x') << "ABCDEFGHIJ" << QString(80, u'x');
}

void TestCodeTables::importLinesGiveEntries()
{
    QFETCH(QString, line);
    QFETCH(QString, shortText);
    QFETCH(QString, longText);
    // The empty second line must give no entry, which is why one entry is expected from two lines.
    const QList<CodeTables::ImportEntry> entries = CodeTables::parseImportLines({line, QString()});
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().shortText, shortText);
    QCOMPARE(entries.first().longText, longText);
}

void TestCodeTables::anImportFileAddsItsEntries()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("types.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Perm, Permanent\r\nWVisa, Working Visa\r\nSVisa\r\n");
    file.close();
    open();
    QVERIFY(w->focusCode(Leave));
    w->BImportClick();
    auto *fileEdit = child<QLineEdit>("edtImportFile");
    // A missing file comes first: it is reported, and the same window then takes the right path
    // without being opened again.
    fileEdit->setText(folder.filePath(QStringLiteral("missing.txt")));
    w->iconViewClick();
    QCOMPARE(shown().last(), QStringLiteral("File ") + fileEdit->text() + QStringLiteral(" could not be opened"));
    fileEdit->setText(path);
    w->iconViewClick();
    QCOMPARE(child<QLabel>("lblImportCount")->text(), QStringLiteral("3 Entries"));
    QVERIFY(enabled("iconProcess"));
    w->iconProcessClick();
    QCOMPARE(shown().size(), 1);
    auto entries = f().listCursor(int(Leave));
    QStringList names;
    for (entries->first(); !entries->eof(); entries->next())
        if (entries->fieldByName(QStringLiteral("Protected"))->asString() == QLatin1String("DMN"))
            names << entries->fieldByName(QStringLiteral("DescriptionShort"))->asString();
    // Imported entries carry DMN like the three leave types that init prepared, so both groups are
    // in the list. The sort is case-sensitive, which puts SVisa before Sick Leave: V precedes i.
    names.sort();
    QCOMPARE(names, (QStringList{"Annual Leave", "Long Service Leave", "Perm", "SVisa", "Sick Leave", "WVisa"}));

    // An empty file can be opened, so it gets another message than a missing one, and it disables
    // iconProcess again, which the earlier file had enabled.
    QFile empty(folder.filePath(QStringLiteral("empty.txt")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    fileEdit->setText(empty.fileName());
    w->iconViewClick();
    QCOMPARE(shown().last(), QStringLiteral("No entries found in file"));
    QVERIFY(!enabled("iconProcess"));
}

void TestCodeTables::accountingStaysShut()
{
    open();
    auto *tree = child<QTreeWidget>("TableTreeView");
    QTreeWidgetItem *accounting = nullptr;
    QTreeWidgetItem *hr = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == QLatin1String("Accounting"))
            accounting = tree->topLevelItem(i);
        if (tree->topLevelItem(i)->text(0) == QLatin1String("HR"))
            hr = tree->topLevelItem(i);
    }
    QVERIFY(accounting && hr);
    // Accounting has Ledger below it, so it does not stay shut for want of children. HR gets the
    // same call and opens, which shows that the call itself works.
    tree->expandItem(accounting);
    tree->expandItem(hr);
    QVERIFY(!accounting->isExpanded());
    QVERIFY(hr->isExpanded());
}

// Pictures of the window for review, under Xvfb: PS_SCREENSHOT_DIR names their folder.
void TestCodeTables::screenshots()
{
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("PS_SCREENSHOT_DIR is not set");
    open();
    w->show();
    QVERIFY(w->focusCode(HR::AnnualLeave));
    QTest::qWait(200);
    QVERIFY(w->grab().save(folder + QStringLiteral("/tables-parameters.png")));
    QVERIFY(w->focusCode(Leave));
    w->BImportClick();
    QTest::qWait(200);
    QVERIFY(w->grab().save(folder + QStringLiteral("/tables-import.png")));
}

QTEST_MAIN(TestCodeTables)
#include "tst_codetables.moc"
