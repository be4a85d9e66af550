// The list popup's commands on real record windows: the edited filter (cancelled and accepted),
// the sort lines and their stored choice, the index editor, Smart Grid, the tab filters, saving a
// list's layout into the user's row, printing the list the popup was opened on, the column
// chooser and the footer menu.

#include "MainWithEveryKind.h"
#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/GridFilters.h"
#include "screens/main/KindLists.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/RecordWindowHost.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/KindForm.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "screens/utilities/FieldChoices.h"
#include "screens/utilities/TFGridColumnChoose.h"
#include "screens/utilities/TFIndexing.h"
#include "screens/utilities/TfrmFilter.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/GridColours.h"
#include "toolkit/GridFilterBar.h"
#include "toolkit/GridFooter.h"
#include "toolkit/GridSettings.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Runs the step on the modal dialog of that class the next command shows.
template<class Dialog>
void whenShown(std::function<void(Dialog &)> step)
{
    // The zero-delay timer cannot fire until an event loop runs, and the next one to run is the
    // modal dialog's own. So this has to be called before the command that opens the dialog, which
    // blocks until the dialog closes. If another class of dialog is up, or none, the step is
    // skipped without a word; callers therefore check a value that the step sets.
    QTimer::singleShot(0, [step] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            step(*dialog);
    });
}

// What the list windows call the field.
QString labelOf(Engine::DataSet &table, const char *field)
{
    // The caption comes from the same helper as the windows' lists, so expected texts follow its
    // wording and are not spelled out in the tests. The field is dereferenced unchecked, so the
    // name must exist in the table.
    return FieldChoices::caption(table, *table.fieldByName(QLatin1String(field)));
}

bool lists(const QListWidget *list, const QString &text)
{
    return !list->findItems(text, Qt::MatchExactly).isEmpty();
}

} // namespace

// Each test builds its own main window on a fixture that init() makes afresh, and drives it by
// command number through ActivateChoice, the popup component standing for the list that was
// right-clicked. What a command stored is read back from the user's settings, which are shared by
// the whole process.
class TestListCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        // Runs once for the whole class, before any test opens a record window; the data and the
        // modules are made anew for each test in init().
        RecordWindow::install();
    }

    void init()
    {
        m_fixture = std::make_unique<RecordWindowFixture>();
        // Tabs for the hazard list's tab filters 4 and 5.
        m_fixture->addRow("TableCode", {{"Code", 10201}, {"ParentCode", 891}, {"DescriptionLong", "Dust"}});
        // The parent code decides which tab filter a row feeds: Dust and Noise under 891 become
        // the tabs of command 3245, Severe under 890 the one tab of command 3246, each behind an
        // "All" tab. That gives the counts 3 and 2 in hazardTabFilters.
        m_fixture->addRow("TableCode", {{"Code", 10202}, {"ParentCode", 891}, {"DescriptionLong", "Noise"}});
        m_fixture->addRow("TableCode", {{"Code", 10203}, {"ParentCode", 890}, {"DescriptionLong", "Severe"}});
        QVERIFY(m_fixture->createModules());
        // Several tests read a setting with -1 as the default, or count on a list opening without
        // a stored choice. A value left from elsewhere would answer in place of the command under
        // test.
        OptionsStore::UserIni().clear();
    }

    void cleanup()
    {
        // Qt Test runs cleanup() after a failed check too, so the process-wide state is put back
        // here and not at the end of each test. The fixture goes last, once the services and
        // window openers are replaced.
        OptionsStore::UserIni().clear();
        TFMain::values() = {};
        EmailServices::install(nullptr);
        for (const QString &name : WindowOpeners::installedForms())
            WindowOpeners::install(name, {});
        m_fixture.reset();
    }

    void editedFilterCancelledThenAccepted()
    {
        // The settings start with filter number 1 in force and an edited filter merely stored
        // beside it. Cancelling the editor has to leave both as they are; accepting it has to
        // switch the number to 9 and put the edited filter on the list.
        MemIniFile &settings = OptionsStore::UserIni();
        settings.writeInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterNumber"), 1);
        // Parts are separated by carets: the field comes first, its caption third, the operator
        // fifth and the value sixth. Here "A.." with "Sm" reads as "begins with 'Sm'" and becomes
        // LIKE 'Sm%' once accepted.
        const QString stored = QStringLiteral("Surname^A^Surname^False^A..^Sm^^^");
        settings.writeString(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterString"), stored);
        MainWithEveryKind opened(m_fixture->options());
        TFSub *window = opened.open(2);
        QVERIFY(window);
        Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
        QCOMPARE(staff->filter(), QStringLiteral("TerminateFlag = False"));
        opened.main.setPopupComponent(opened.grid(2));

        // Starts at -1 so that an editor that never showed fails the check below. The expected 1
        // is the stored Surname line, which the editor loads although another filter is in force.
        int rows = -1;
        whenShown<TfrmFilter>([&rows](TfrmFilter &editor) {
            rows = editor.rowCount();
            editor.reject();
        });
        opened.main.ActivateChoice(3009);
        QCOMPARE(rows, 1);
        QCOMPARE(staff->filter(), QStringLiteral("TerminateFlag = False"));
        QCOMPARE(settings.readInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterNumber"), -1), 1);
        QCOMPARE(settings.readString(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterString")), stored);

        // A number the field cannot take is refused in the editor, which names the field.
        const QString yearLabel = labelOf(*staff, "BirthYear");
        bool refused = false;
        // Rows count from 0: the stored Surname line is row 0, so the added BirthYear line is row
        // 1. After the refusal that row is removed, and the second OK accepts the Surname line
        // alone. Without the second OK the dialog would stay open and the command would not
        // return.
        whenShown<TfrmFilter>([&](TfrmFilter &editor) {
            editor.addField(yearLabel);
            editor.setOperator(1, 1, QStringLiteral("="));
            // The text begins with a valid number, so a check that looked at the leading digits
            // alone would let it through. The whole value has to be a number.
            editor.setValue(1, 1, QStringLiteral("5 or 1=1"));
            refused = !editor.btnOkClick();
            editor.removeCurrentRow();
            editor.btnOkClick();
        });
        // The step is already queued but has not run, since no event loop has turned in between.
        // Clearing here therefore drops older messages and keeps the one the refusal brings.
        m_fixture->ui.dialogs.clear();
        opened.main.ActivateChoice(3009);
        QVERIFY(refused);
        QVERIFY(!m_fixture->ui.dialogs.isEmpty());
        QVERIFY(m_fixture->ui.dialogs.first().text.contains(yearLabel));
        QCOMPARE(staff->filter(), QStringLiteral("Surname LIKE 'Sm%'"));
        QCOMPARE(staff->recordCount(), 1);
        QCOMPARE(window->PanelA()->findChild<QLabel *>(QStringLiteral("lblFilter"))->text(),
                 QStringLiteral("(Surname begins with 'Sm')"));
        // Number 9 now stands for the edited filter, so the next opening applies the stored
        // string. The string itself equals the old one, because the Surname line was accepted
        // unchanged.
        QCOMPARE(settings.readInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterNumber"), -1), 9);
        QCOMPARE(settings.readString(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterString")), stored);

        // Reopened, the stored filter applies without the editor; one that cannot be read is
        // reported and the list shows unfiltered.
        QVERIFY(opened.main.recordWindows().Close());
        // Written between the close and the reopening, so it is what the new window reads. "soon"
        // is no number for BirthYear, so no filter can be made of it, and all three staff rows
        // show. The staff pointer is still used afterwards: the data set outlives the record
        // window.
        settings.writeString(QStringLiteral("SelectGrid2_2"), QStringLiteral("FilterString"),
                             QStringLiteral("BirthYear^N^Year^False^=^soon^^^"));
        m_fixture->ui.dialogs.clear();
        opened.open(2);
        QCOMPARE(staff->filter(), QString());
        QCOMPARE(staff->recordCount(), 3);
        QVERIFY(!m_fixture->ui.dialogs.isEmpty());
        QVERIFY(m_fixture->ui.dialogs.first().text.contains(QStringLiteral("SelectGrid2_2")));
        QVERIFY(opened.main.recordWindows().Close());
    }

    void sortLinesAndTheStoredSort()
    {
        auto *staffTable = dynamic_cast<Engine::Table *>(m_fixture->custom().component(QStringLiteral("TStaff")));
        QVERIFY(staffTable);
        // The digit at the end ties the parts together: idxSort2 is shown by the line gridSort2,
        // chosen by command 3102 and stored as IndexNbr 2. The index is made before the window
        // opens.
        m_fixture->common().ModifyIndex(*staffTable, QStringLiteral("Surname;FirstName"), QStringLiteral("idxSort2"));
        MainWithEveryKind opened(m_fixture->options());
        QVERIFY(opened.open(2));
        auto *staff = dynamic_cast<Engine::Table *>(ScreenState::instance().CurrentMainTable);
        QVERIFY(staff);
        opened.main.setPopupComponent(opened.grid(2));
        opened.main.GridMenuPopup();
        QVERIFY(opened.main.item(QStringLiteral("gridSorting"))->isVisible());
        QCOMPARE(opened.main.item(QStringLiteral("gridSort0"))->text(), QStringLiteral("Natural Order"));
        QVERIFY(opened.main.item(QStringLiteral("gridSort0"))->isChecked());
        QCOMPARE(opened.main.item(QStringLiteral("gridSort2"))->text(),
                 labelOf(*staff, "Surname") + QLatin1Char(',') + labelOf(*staff, "FirstName"));
        for (int n : {1, 3, 4, 5, 6, 7, 8, 9})
            QVERIFY(!opened.main.item(QStringLiteral("gridSort%1").arg(n))->isVisible());

        opened.main.ActivateChoice(3102);
        QCOMPARE(OptionsStore::UserIni().readInteger(QStringLiteral("SelectGrid2_2"), QStringLiteral("IndexNbr"), -1), 2);
        QCOMPARE(staff->indexName(), QStringLiteral("idxSort2"));
        QVERIFY(opened.main.item(QStringLiteral("gridSort2"))->isChecked());
        // A missing index keeps the order.
        opened.main.ActivateChoice(3105);
        QCOMPARE(staff->indexName(), QStringLiteral("idxSort2"));

        // Chosen again so that the stored number is 2 for certain, whatever the attempt at the
        // missing fifth index left in the settings.
        opened.main.ActivateChoice(3102);
        QVERIFY(opened.main.recordWindows().Close());
        // The data set lives on after the window closes and would still carry idxSort2. Taking the
        // index off first means that the reopened window can only have it from the stored choice.
        staff->setIndexName(QString());
        QVERIFY(opened.open(2));
        QCOMPARE(staff->indexName(), QStringLiteral("idxSort2"));
        QVERIFY(opened.main.recordWindows().Close());
    }

    void indexEditorDefinesAndDrops()
    {
        // "smith" in small letters, next to the fixture's own "Smith", shows whether the index
        // ignores case; Taylor is the surname that has to follow them both.
        m_fixture->addRow("Staff", {{"Code", 1010}, {"Surname", "smith"}, {"FirstName", "Ann"}});
        m_fixture->addRow("Staff", {{"Code", 1011}, {"Surname", "Taylor"}, {"FirstName", "Bo"}});
        m_fixture->ui.dialogs.clear();
        {
            TFIndexing editor;
            QVERIFY(!editor.Execute(99));
        }
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QVERIFY(m_fixture->ui.dialogs.first().text.contains(QStringLiteral("(42) Indexing not available!")));

        Engine::Database *custom = m_fixture->database(QStringLiteral("DBCustom"));
        // Reads the definitions stored in the database, not what the editor shows. A missing index
        // gives an empty list, which is how the dropped index is recognised at the end of the
        // test.
        auto indexFields = [custom](const QString &name) {
            for (const Engine::IndexDef &index : custom->storedIndexes(QStringLiteral("Staff")))
                if (index.name.compare(name, Qt::CaseInsensitive) == 0)
                    return index.fields;
            return QStringList();
        };
        Engine::DataSet *work = ModuleLookup::customDataSet(QStringLiteral("FStaffWork"));
        QVERIFY(work);
        {
            TFIndexing editor;
            QVERIFY(editor.Execute(2 + 2));
            QCOMPARE(editor.currentIndex(), 1);
            // The two fields go into index 3, and by the time index 1 is chosen the definition is
            // in the database. The reject() that follows closes the editor without taking it back:
            // the second editor below finds both fields again.
            editor.chooseIndex(3);
            editor.addField(labelOf(*work, "Surname"));
            editor.addField(labelOf(*work, "FirstName"));
            QVERIFY(editor.available()->findItems(labelOf(*work, "Surname"), Qt::MatchExactly).isEmpty());
            editor.chooseIndex(1);
            QCOMPARE(indexFields(QStringLiteral("idxSort3")), QStringList({"Surname", "FirstName"}));
            editor.reject();
        }
        // A cursor of its own, so that the order read is that of the new index and not of a list.
        // The index is named while the cursor is closed and takes effect on opening.
        auto order = m_fixture->newCursor(QStringLiteral("Staff"));
        order->close();
        order->setIndexName(QStringLiteral("idxSort3"));
        order->open();
        QStringList surnames;
        for (order->first(); !order->eof(); order->next())
            surnames << order->fieldByName(QStringLiteral("Surname"))->asString();
        // The last Smith in either spelling must stand directly before Taylor. Were case to count,
        // small letters would sort after capitals: with Taylor at place 4, "smith" would be at 5,
        // and 4 - 1 is not 5.
        QCOMPARE(surnames.indexOf(QStringLiteral("Taylor")) - 1, surnames.lastIndexOf(QRegularExpression("(?i)^smith$")));
        {
            TFIndexing editor;
            QVERIFY(editor.Execute(4));
            editor.chooseIndex(3);
            QCOMPARE(editor.selected()->count(), 2);
            // With both fields gone the index has nothing left to sort by, and it is dropped from
            // the database, not kept empty under its name. Here too reject() does not undo the
            // change.
            editor.removeField(labelOf(*work, "Surname"));
            editor.removeField(labelOf(*work, "FirstName"));
            editor.reject();
        }
        QCOMPARE(indexFields(QStringLiteral("idxSort3")), QStringList());
    }

    void smartGridSwitchesSortingAndRowSelection()
    {
        // A sort index, so that the Sorting menu shows.
        auto *hazardTable = dynamic_cast<Engine::Table *>(m_fixture->custom().component(QStringLiteral("THazard")));
        QVERIFY(hazardTable);
        m_fixture->common().ModifyIndex(*hazardTable, QStringLiteral("Description"), QStringLiteral("idxSort1"));
        MainWithEveryKind opened(m_fixture->options());
        QVERIFY(opened.open(6));
        Toolkit::DataGrid *grid = opened.grid(6);
        opened.main.setPopupComponent(grid);
        // Command 224 is a switch, so its effect depends on the state it finds. Turning Smart Grid
        // off first, if it is on, gives the steps below a known start.
        if (grid->loadAllRecords())
            opened.main.ActivateChoice(224);
        QVERIFY(!grid->loadAllRecords());
        opened.main.ActivateChoice(224);
        // The popup's lines are brought up to date when the menu opens, so it is opened again
        // after each switch before its lines are checked. With Smart Grid on, Sorting stays
        // visible but disabled.
        opened.main.GridMenuPopup();
        QVERIFY(grid->loadAllRecords());
        QVERIFY(opened.main.item(QStringLiteral("gridSmartGrid"))->isChecked());
        QVERIFY(opened.main.item(QStringLiteral("gridSorting"))->isVisible());
        QVERIFY(!opened.main.item(QStringLiteral("gridSorting"))->isEnabled());
        QVERIFY(grid->isGroupPanelVisible());
        QVERIFY(!grid->rowSelect());
        opened.main.ActivateChoice(224);
        opened.main.GridMenuPopup();
        QVERIFY(grid->rowSelect());
        QVERIFY(!grid->isGroupPanelVisible());
        QVERIFY(opened.main.item(QStringLiteral("gridSorting"))->isEnabled());
        QVERIFY(opened.main.recordWindows().Close());
    }

    void hazardTabFilters()
    {
        MainWithEveryKind opened(m_fixture->options());
        TFSub *window = opened.open(6);
        QVERIFY(window);
        Engine::DataSet *hazards = ScreenState::instance().CurrentMainTable;
        auto *tabs = window->PanelA()->findChild<QTabBar *>(QStringLiteral("tbcTabFilter"));
        opened.main.setPopupComponent(opened.grid(6));
        opened.main.ActivateChoice(3245);
        // Visibility is asked relative to the window, so the answer does not depend on whether the
        // window itself is on the screen.
        QVERIFY(tabs->isVisibleTo(window));
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("All"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Dust"));
        // The stored number is the command's distance from 3241, the "None" line: 3245 - 3241 = 4.
        // The settings section is SelectGrid5_5 although the window was opened as kind 6.
        QCOMPARE(OptionsStore::UserIni().readInteger(QStringLiteral("SelectGrid5_5"), QStringLiteral("TabFilterNumber"), -1), 4);
        tabs->setCurrentIndex(2);
        // The tab's text becomes the value compared with the field. No hazard has the category
        // Noise, so the count drops to 0.
        QCOMPARE(hazards->filter(), QStringLiteral("Category4= 'Noise'"));
        QCOMPARE(hazards->recordCount(), 0);

        opened.main.ActivateChoice(3246);
        QCOMPARE(hazards->filter(), QString()); // the old tabs let go first
        QCOMPARE(tabs->count(), 2);
        tabs->setCurrentIndex(1);
        QCOMPARE(hazards->filter(), QStringLiteral("Risk= 'Severe'"));

        // "None": the "All" tab first, the list unfiltered by it at once, then no tabs.
        opened.main.ActivateChoice(3241);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(hazards->filter(), QString());
        QCOMPARE(hazards->recordCount(), 1);
        QVERIFY(!tabs->isVisibleTo(window));

        // The stored tab filter and tab come back with the window.
        opened.main.ActivateChoice(3246);
        tabs->setCurrentIndex(1);
        QVERIFY(opened.main.recordWindows().Close());
        // The window and its tab bar are looked up again, because the earlier pointers belong to
        // the window that was closed. The hazards data set is the same one as before.
        window = opened.open(6);
        tabs = window->PanelA()->findChild<QTabBar *>(QStringLiteral("tbcTabFilter"));
        QVERIFY(tabs->isVisibleTo(window));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(hazards->filter(), QStringLiteral("Risk= 'Severe'"));
        QVERIFY(opened.main.recordWindows().Close());
    }

    void savedSettingsReachTheUsersRow()
    {
        AppState::instance().userCode = HrFixture::UserCode;
        // The main window is given the User table through its links; that is the way the saved
        // settings get from the list into the row of the current user code.
        TFMain::Links links;
        links.userList = &m_fixture->table(QStringLiteral("User"));
        MainWithEveryKind opened(m_fixture->options(), links);
        QVERIFY(opened.open(6));
        Toolkit::DataGrid *grid = opened.grid(6);
        showColumns(*grid, {"Description", "CaseCode", "ReportDate"});
        opened.main.setPopupComponent(grid);
        opened.main.ActivateChoice(229);

        // A separate cursor reads the row, so the check sees what was stored and not the state of
        // the linked table. The field holds the settings as ini text, which is parsed before the
        // list's section is looked up. The names come back in the order the columns were shown.
        auto users = m_fixture->newCursor(QStringLiteral("User"));
        QVERIFY(users->locate(QStringLiteral("Code"), HrFixture::UserCode));
        MemIniFile stored;
        stored.setText(users->fieldByName(QStringLiteral("IniSettings"))->asString());
        QCOMPARE(stored.readString(QStringLiteral("SelectGrid5_5"), QStringLiteral("DisplayFields")),
                 QStringLiteral("Description;CaseCode;ReportDate"));
        QVERIFY(opened.main.recordWindows().Close());
    }

    void printsTheListThePopupWasOpenedOn()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        MainWithEveryKind opened(m_fixture->options());
        TFSub *window = opened.open(6);
        QVERIFY(window);
        auto *form = qobject_cast<TKindForm *>(ScreenState::instance().CurrentKindForm);
        QVERIFY(form);
        // The pages are built first so that hzdGrid1, a grid inside one of them, is there to be
        // found.
        form->buildAllPages();
        auto *child = window->findChild<Toolkit::DataGrid *>(QStringLiteral("hzdGrid1"));
        QVERIFY(child);
        QVERIFY(child->columnCount() > 0);
        const QString childCaption = child->model()->headerData(0, Qt::Horizontal).toString();

        // The popup is opened on the hazard list first and on the child grid second. Printing has
        // to follow the last one; a list remembered from the first opening would show up in the
        // PDF.
        opened.main.setPopupComponent(opened.grid(6));
        opened.main.GridMenuPopup();
        opened.main.setPopupComponent(child);
        opened.main.GridMenuPopup();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("list.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        opened.main.PrintList(printer);
        QProcess convert;
        // The dash as output name makes pdftotext write the text to standard output, where it is
        // read below.
        convert.start(pdftotext, {file, QStringLiteral("-")});
        QVERIFY(convert.waitForFinished(20000));
        const QString text = QString::fromUtf8(convert.readAllStandardOutput());
        QVERIFY2(text.contains(childCaption), qPrintable(text));
        // Not the hazard list: a caption only it has is not there.
        Toolkit::DataGrid *list = opened.grid(6);
        // Gathers captions whose presence in the PDF would prove that the hazard list was printed.
        // The comparison is by part and not by equality, since the PDF is searched the same way:
        // "Date" would be found inside a child caption "Start Date" and must not count as the
        // list's own.
        QStringList childCaptions, onlyTheList;
        for (int column = 0; column < child->columnCount(); ++column)
            childCaptions << child->model()->headerData(column, Qt::Horizontal).toString();
        for (int column = 0; column < list->columnCount(); ++column) {
            const QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
            const bool inChild = std::any_of(childCaptions.begin(), childCaptions.end(),
                                             [&caption](const QString &other) { return other.contains(caption); });
            if (!inChild && !caption.isEmpty())
                onlyTheList << caption;
        }
        // Without this check the loop below could pass by having nothing to look for.
        QVERIFY(!onlyTheList.isEmpty());
        for (const QString &caption : onlyTheList)
            QVERIFY2(!text.contains(caption), qPrintable(caption));
        QVERIFY(opened.main.recordWindows().Close());
    }

    void columnChooser()
    {
        MainWithEveryKind opened(m_fixture->options());
        QVERIFY(opened.open(6));
        Toolkit::DataGrid *grid = opened.grid(6);
        showColumns(*grid, {"Reference", "Description", "CaseCode"});
        Engine::DataSet *hazards = ScreenState::instance().CurrentMainTable;
        const auto fieldsOf = [grid] {
            QStringList names;
            for (const Toolkit::GridColumn &column : grid->columns())
                names << column.fieldName;
            return names;
        };
        TFGridColumnChoose chooser;
        chooser.Execute(grid);
        QCOMPARE(chooser.displayed()->count(), 3);
        QCOMPARE(chooser.displayed()->item(0)->text(), labelOf(*hazards, "Reference"));
        QCOMPARE(chooser.displayed()->item(2)->text(), labelOf(*hazards, "CaseCode"));
        QVERIFY(chooser.notDisplayed()->findItems(labelOf(*hazards, "Reference"), Qt::MatchExactly).isEmpty());
        QVERIFY(chooser.fieldLabel()->text().contains(QStringLiteral("  ^ ")));
        // Include, then remove the same: nothing changes.
        chooser.include();
        QCOMPARE(chooser.displayed()->count(), 4);
        chooser.remove();
        QVERIFY(chooser.applyChoice());
        QCOMPARE(fieldsOf(), QStringList({"Reference", "Description", "CaseCode"}));
        // Every column taken off: refused, the window stays.
        chooser.displayed()->setCurrentRow(0);
        // The row is set just once, so remove() has to leave another column current each time for
        // three calls to empty the list.
        for (int i = 0; i < 3; ++i)
            chooser.remove();
        m_fixture->ui.dialogs.clear();
        QVERIFY(!chooser.applyChoice());
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QVERIFY(m_fixture->ui.dialogs.first().text.contains(
            QStringLiteral("You must display at least one column. Please select a column before exiting")));
        // The refused choice must not have reached the grid: it still has its three columns while
        // the chooser's list is empty.
        QCOMPARE(fieldsOf(), QStringList({"Reference", "Description", "CaseCode"}));
        // One back in: the other two columns go.
        chooser.notDisplayed()->setCurrentItem(chooser.notDisplayed()->findItems(labelOf(*hazards, "Description"),
                                                                               Qt::MatchExactly).first());
        chooser.include();
        QVERIFY(chooser.applyChoice());
        QCOMPARE(fieldsOf(), QStringList({"Description"}));
        QVERIFY(opened.main.recordWindows().Close());
    }

    // With field aliases on, the filter editor, the index editor, the column chooser and the sort
    // lines call a field by the user's alias, and the editors take it back to the field.
    void listWindowsShowTheUsersAliases()
    {
        m_fixture->addUserAlias(QStringLiteral("Staff"), QStringLiteral("Surname"), QStringLiteral("Family Name"));
        // The switch is global and cleanup() does not touch it. The guard turns it off even when a
        // failed check leaves the test early.
        const auto aliasesOff = qScopeGuard([] { Toolkit::setFieldAliasesEnabled(false); });
        const QString alias = QStringLiteral("Family Name");
        auto *staffTable = dynamic_cast<Engine::Table *>(m_fixture->custom().component(QStringLiteral("TStaff")));
        QVERIFY(staffTable);
        m_fixture->common().ModifyIndex(*staffTable, QStringLiteral("Surname"), QStringLiteral("idxSort4"));
        MainWithEveryKind opened(m_fixture->options());
        Toolkit::setFieldAliasesEnabled(true); // after the main window read its options
        QVERIFY(opened.open(2));
        Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;

        TfrmFilter filter;
        filter.setUp(QString(), *staff);
        QVERIFY(lists(filter.findChild<QListWidget *>(), alias));
        filter.addField(alias);
        filter.setOperator(0, 1, QStringLiteral("="));
        filter.setValue(0, 1, QStringLiteral("Smith"));
        // Its rows take the program's list colours.
        QCOMPARE(filter.findChild<QTableWidget *>()->item(0, 0)->background().color(),
                 Toolkit::GridColours::instance().alternateRow(0, true));
        QVERIFY(filter.btnOkClick());
        // The field's own name stays first and the alias fills the caption part, so the stored
        // filter still finds the column while the user reads "Family Name".
        QVERIFY(filter.filterString().startsWith(QStringLiteral("Surname^A^Family Name^False^=^Smith")));

        Toolkit::DataGrid *grid = opened.grid(2);
        // Showing FirstName alone puts Surname among the columns not displayed, where its alias is
        // looked for.
        showColumns(*grid, {"FirstName"});
        TFGridColumnChoose chooser;
        chooser.Execute(grid);
        QVERIFY(lists(chooser.notDisplayed(), alias));

        opened.main.setPopupComponent(grid);
        opened.main.GridMenuPopup();
        QCOMPARE(opened.main.item(QStringLiteral("gridSort4"))->text(), alias);
        QVERIFY(opened.main.recordWindows().Close());

        TFIndexing editor;
        QVERIFY(editor.Execute(2 + 2));
        editor.chooseIndex(4);
        QVERIFY(lists(editor.selected(), alias));
        // Removed and added back by alias, the field makes the round trip from the shown name to
        // the real one. The stored index must then say Surname and not "Family Name".
        editor.removeField(alias);
        editor.addField(alias);
        editor.reject();
        const QList<Engine::IndexDef> indexes = m_fixture->database(QStringLiteral("DBCustom"))->storedIndexes(QStringLiteral("Staff"));
        const auto sort4 = std::find_if(indexes.begin(), indexes.end(), [](const Engine::IndexDef &index) {
            return index.name.compare(QStringLiteral("idxSort4"), Qt::CaseInsensitive) == 0;
        });
        QVERIFY(sort4 != indexes.end());
        QCOMPARE(sort4->fields, QStringList({"Surname"}));
    }

    // A tree list sums a numeric column it comes to show, shows and hides its footer by Show
    // Summary, and takes the footer menu as a grid does.
    void treeListFooter()
    {
        MainWithEveryKind opened(m_fixture->options());
        QVERIFY(opened.open(10));
        opened.main.ActivateChoice(222);
        Toolkit::DataTreeList *tree = opened.main.lists().tree(KindLists::KindViewIndex(10));
        QVERIFY(tree && !tree->isHidden());
        Engine::DataSet *areas = MainLists::listDataSet(tree);
        QVERIFY(areas);
        Toolkit::addGridColumn(*tree, *areas, ModuleLookup::fieldDictionary(), QStringLiteral("Level"));
        // The new column is added at the end, so its number is the last one. It is used below for
        // the footer, the menu and the stored layout.
        const int level = int(tree->columns().size()) - 1;
        QCOMPARE(tree->columns().at(level).summary, Toolkit::SummaryKind::Sum);
        // The sum and the maximum are worked out from the data set itself, to compare with the
        // footer's texts. The highest level must be above 0, or a footer of zeros would pass for
        // both.
        int total = 0, highest = 0;
        for (areas->first(); !areas->eof(); areas->next()) {
            const int value = areas->fieldByName(QStringLiteral("Level"))->asInteger();
            total += value;
            highest = qMax(highest, value);
        }
        QVERIFY(highest > 0);

        opened.main.setPopupComponent(tree);
        opened.main.GridMenuPopup();
        QVERIFY(!opened.main.item(QStringLiteral("gridShowSummary"))->isChecked());
        opened.main.ActivateChoice(227);
        QVERIFY(tree->isFooterVisible() && !tree->footer()->isHidden());
        opened.main.GridMenuPopup();
        QVERIFY(opened.main.item(QStringLiteral("gridShowSummary"))->isChecked());
        QCOMPARE(tree->footer()->summaryText(level), QString::number(total));

        // This takes two steps: the footer's signal must come out once as the tree's own request,
        // and then the menu is opened directly for the same column. The menu has to know its
        // column before footMax is triggered, as that is the column the choice changes.
        QSignalSpy asked(tree, &Toolkit::DataTreeList::footerMenuRequested);
        emit tree->footer()->contextMenuRequestedForColumn(level, QPoint());
        QCOMPARE(asked.size(), 1);
        opened.main.showFooterMenu(*tree, level, QPoint());
        QVERIFY(opened.main.item(QStringLiteral("footSum"))->isChecked());
        opened.main.item(QStringLiteral("footMax"))->trigger();
        QCOMPARE(tree->footer()->summaryText(level), QString::number(highest));

        // Its layout keeps the footer and the column's summary.
        opened.main.ActivateChoice(229);
        const QString section = tree->objectName() + QLatin1Char('_') + QString::number(tree->tag());
        QVERIFY(OptionsStore::UserIni().readBool(section, QStringLiteral("FooterVisible"), false));
        // Stored columns are numbered from 1, while the level variable counts from 0: a column at
        // place 4 is kept under Column5.
        QVERIFY(OptionsStore::UserIni().readString(section, QStringLiteral("Column%1").arg(level + 1)).endsWith(QStringLiteral(",3")));

        opened.main.ActivateChoice(227);
        QVERIFY(!tree->isFooterVisible());
        QVERIFY(opened.main.recordWindows().Close());
    }

    // Smart Grid's filter bar: what a column's box holds narrows the rows on top of the list's
    // filter; Smart Grid off lets them go and leaves the list's filter as it was.
    void smartGridFilterBar()
    {
        m_fixture->addRow("Hazard", {{"Code", 9101}, {"Description", "Loose cables"}, {"Reference", "H-1"}});
        m_fixture->addRow("Hazard", {{"Code", 9102}, {"Description", "Wet floor"}, {"Reference", "H-2"}});
        MainWithEveryKind opened(m_fixture->options());
        QVERIFY(opened.open(6));
        Toolkit::DataGrid *grid = opened.grid(6);
        showColumns(*grid, {"Reference", "Description"});
        Engine::DataSet *hazards = ScreenState::instance().CurrentMainTable;
        // The list's filter and row count before Smart Grid are what must be found again at the
        // end. The bar narrows the rows without changing the filter text, so the two are checked
        // separately.
        const QString listFilter = hazards->filter();
        const int all = hazards->recordCount();
        QVERIFY(all >= 2);
        opened.main.setPopupComponent(grid);
        if (grid->loadAllRecords())
            opened.main.ActivateChoice(224);
        QVERIFY(!grid->isFilterBarVisible());
        opened.main.ActivateChoice(224);
        QVERIFY(grid->isFilterBarVisible());
        QVERIFY(grid->filterBar()->box(QStringLiteral("Description")));

        // "CABLE" has to find "Loose cables": the box ignores case and matches any part of the
        // text.
        grid->filterBar()->setText(QStringLiteral("Description"), QStringLiteral("CABLE"));
        QCOMPARE(hazards->recordCount(), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(hazards->fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Loose cables"));
        // The boxes work together: the cables row is H-1, so asking for H-2 as well leaves
        // nothing. Emptying the Description box leaves Reference alone in force, and the H-2 row
        // comes back.
        grid->filterBar()->setText(QStringLiteral("Reference"), QStringLiteral("H-2"));
        QCOMPARE(hazards->recordCount(), 0);
        grid->filterBar()->setText(QStringLiteral("Description"), QString());
        QCOMPARE(hazards->recordCount(), 1);
        QCOMPARE(hazards->filter(), listFilter);
        // Typed into a box, after a short pause.
        grid->filterBar()->setText(QStringLiteral("Reference"), QString());
        QTest::keyClicks(grid->filterBar()->box(QStringLiteral("Description")), QStringLiteral("wet"));
        // Typing takes effect after a delay, unlike setText() above, so the count is polled until
        // it is 1. Only then is the current record read.
        QTRY_COMPARE(hazards->recordCount(), 1);
        QCOMPARE(hazards->fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Wet floor"));

        opened.main.ActivateChoice(224);
        QVERIFY(!grid->isFilterBarVisible());
        QCOMPARE(hazards->recordCount(), all);
        QCOMPARE(hazards->filter(), listFilter);
        QVERIFY(opened.main.recordWindows().Close());
    }

    void footerMenuByFieldType()
    {
        MainWithEveryKind opened(m_fixture->options());
        QVERIFY(opened.open(6));
        Toolkit::DataGrid *grid = opened.grid(6);
        showColumns(*grid, {"ReportDate", "Code", "Description"});
        const auto enabled = [&opened](const char *name) { return opened.main.item(QLatin1String(name))->isEnabled(); };
        // Which summaries are offered depends on the column's type: the date in column 0 has a
        // minimum and maximum but no sum, the text in column 2 can be counted but has no minimum,
        // and the number in column 1 can be summed.
        opened.main.SetPopupItems(*grid, 0);
        QVERIFY(!enabled("footSum") && !enabled("footAverage") && enabled("footMin") && enabled("footMax"));
        QVERIFY(opened.main.item(QStringLiteral("footNone"))->isChecked());
        opened.main.SetPopupItems(*grid, 2);
        QVERIFY(!enabled("footMin") && enabled("footCount"));
        opened.main.showFooterMenu(*grid, 1, QPoint());
        QVERIFY(enabled("footSum"));
        opened.main.item(QStringLiteral("footCount"))->trigger();
        QCOMPARE(grid->columns().at(1).summary, Toolkit::SummaryKind::Count);
        QCOMPARE(grid->footer()->summaryText(1), QStringLiteral("1"));
        // The footer names a column by where the header shows it.
        grid->view()->horizontalHeader()->moveSection(0, 2);
        QSignalSpy asked(grid, &Toolkit::DataGrid::footerMenuRequested);
        emit grid->footer()->contextMenuRequestedForColumn(0, QPoint());
        QCOMPARE(asked.value(0).value(0).toInt(), 2);
        grid->view()->horizontalHeader()->moveSection(2, 0);
        // A column dragged into the group panel counts its rows.
        grid->setGroupPanelVisible(true);
        grid->dropColumnOnGroupPanel(2);
        QCOMPARE(grid->groupFields(), QStringList({"Description"}));
        QCOMPARE(grid->columns().at(2).summary, Toolkit::SummaryKind::Count);
        // A header dragged off the grid and let go there keeps its column.
        QHeaderView *header = grid->view()->horizontalHeader();
        // A point four pixels inside the first header section, at half its height. The release
        // comes 4000 pixels lower, far outside the grid, and the column must still be there and
        // visible.
        const QPoint onFirst(header->sectionViewportPosition(0) + 4, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, onFirst);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, onFirst + QPoint(0, 4000));
        QCOMPARE(grid->columnCount(), 3);
        QVERIFY(grid->columns().at(0).visible && !header->isSectionHidden(0));
        QVERIFY(opened.main.recordWindows().Close());
    }

private:
    // Made in init() and destroyed in cleanup(). The main window in each test is a local built on
    // the fixture's options, so it is gone before the fixture is; pointers taken from the fixture
    // must not be kept from one test to the next.
    std::unique_ptr<RecordWindowFixture> m_fixture;
};

// Supplies main() with the application object and runs the private slots as tests. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
