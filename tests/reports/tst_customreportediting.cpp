/*
 * Exercises CustomReportEditing, which works on a library item without any window. An editor loads
 * an item by name, the test changes the public definition in memory, and the database changes when
 * the definition is saved, deleted or imported. The outcome is read from rbItem directly rather
 * than through the editor. The last test checks instead which items CustomMenuItems returns for a
 * user, depending on the folders they lie in.
 */
#include "TestBackend.h"
#include "CustomReportFixture.h"

#include "reports/custom/CustomMenu.h"
#include "reports/custom/CustomReportEditing.h"
#include "reports/library/LibraryService.h"

#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateStore.h"
#include "shared/catalogue/Catalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace CustomReports;
using namespace ReportEngine;

// The editor's work on library items: saving, the duplicate rule, delete, export and import.
class TestCustomReportEditing : public QObject
{
    Q_OBJECT

    CustomReportFixture m_fixture;
    Engine::Database *m_db = nullptr;

    // The column is put into the SQL text because an identifier cannot be a bound parameter; the
    // item's name is bound. A NULL column comes back as a null QVariant, which several tests rely
    // on.
    QVariant column(const QString &name, const QString &column)
    {
        return m_fixture.value(QStringLiteral("SELECT %1 FROM rbItem WHERE Name = :n").arg(column), {{QStringLiteral("n"), name}});
    }

    // Stores a template but no definition, so CustomDesc and CustomSettings start out without a
    // value. The document name serves as a mark by which a template can be recognised after an
    // import.
    void addItem(const QString &name, const QString &documentName)
    {
        Report report;
        report.documentName = documentName;
        TemplateStore(m_db).save(report, name, 10002);
    }

    // Each call gives a separate editor with its own copy of the definition, read from the
    // database at that moment. Two editors therefore meet only through what has been saved.
    std::unique_ptr<CustomReportEditing> editing(const QString &name)
    {
        auto e = std::make_unique<CustomReportEditing>(m_db);
        e->mayDefine = [] { return true; };
        e->LoadReport(name);
        return e;
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        Catalogue::registerTables();
    }

    void init()
    {
        m_fixture.open();
        m_db = m_fixture.db();
        addItem(QStringLiteral("First"), QStringLiteral("one"));
        addItem(QStringLiteral("Second"), QStringLiteral("two"));
    }

    void cleanup() { m_fixture.close(); }

    void saveKeepsColumnsAndXmlEqual()
    {
        auto e = editing(QStringLiteral("First"));
        QVERIFY(column(QStringLiteral("First"), QStringLiteral("CustomSettings")).toString().isEmpty());
        e->definition.Description = QStringLiteral("Staff List");
        e->definition.MenuCategory = QStringLiteral("Staff\\");
        e->definition.SetupSql = {QStringLiteral("select 1")};
        e->SaveDefinition();
        QVERIFY(e->MenuChanged());
        QCOMPARE(column(QStringLiteral("First"), QStringLiteral("CustomDesc")).toString(), QStringLiteral("Staff List"));
        // The definition is kept twice, as single columns and as XML; both have to be written by
        // the same save.
        QCOMPARE(column(QStringLiteral("First"), QStringLiteral("CustomSettings")).toString(), e->definition.SaveToXml());
        QCOMPARE(e->LoadCategories(), QStringList{QStringLiteral("Staff\\")});

        // Reloaded, a save without changes leaves the menu alone.
        auto again = editing(QStringLiteral("First"));
        QCOMPARE(again->definition.SetupSql, QStringList{QStringLiteral("select 1")});
        // MenuChanged() compares with what was loaded, so saving an unchanged definition in a new
        // editor must not report a change.
        again->SaveDefinition();
        QVERIFY(!again->MenuChanged());
    }

    void duplicateDescriptionIsRefused()
    {
        auto first = editing(QStringLiteral("First"));
        first->definition.Description = QStringLiteral("Staff List");
        first->SaveDefinition();
        auto second = editing(QStringLiteral("Second"));
        // Saved first so that the second item has a description to return to after the refusal.
        second->definition.Description = QStringLiteral("Old");
        second->SaveDefinition();
        // Differs from the first item's "Staff List" in case alone, and still counts as a
        // duplicate.
        second->definition.Description = QStringLiteral("staff list");
        try {
            second->SaveDefinition();
            QFAIL("a duplicate was saved");
        } catch (const EditRefused &e) {
            QCOMPARE(e.message(), QStringLiteral("The report name \"staff list\" is already in use."));
        }
        // A refusal undoes the edit in memory as well as leaving the row alone, so the editor and
        // the database both say "Old".
        QCOMPARE(second->definition.Description, QStringLiteral("Old"));
        QCOMPARE(column(QStringLiteral("Second"), QStringLiteral("CustomDesc")).toString(), QStringLiteral("Old"));
    }

    void editsWithoutSaveWriteNothing()
    {
        {
            // The editor is destroyed at the end of this block, before the check, so a write made
            // on destruction would be noticed too.
            auto e = editing(QStringLiteral("First"));
            e->definition.Description = QStringLiteral("Typed");
        }
        QVERIFY(column(QStringLiteral("First"), QStringLiteral("CustomDesc")).isNull());
    }

    void deleteKeepsTheItem()
    {
        auto e = editing(QStringLiteral("First"));
        e->definition.Description = QStringLiteral("Staff List");
        e->definition.MenuCategory = QStringLiteral("Staff\\");
        e->SaveDefinition();
        // Deleting a definition sets its columns back to NULL, which takes the report out of the
        // menu; the template stays in the library under the same name and folder.
        e->DeleteDefinition();
        QVERIFY(column(QStringLiteral("First"), QStringLiteral("CustomDesc")).isNull());
        QVERIFY(column(QStringLiteral("First"), QStringLiteral("MenuCategory")).isNull());
        QVERIFY(TemplateStore(m_db).exists(QStringLiteral("First"), 10002));
    }

    void exportAndImportCarryTheTemplate()
    {
        QTemporaryDir dir;
        auto e = editing(QStringLiteral("First"));
        e->definition.Description = QStringLiteral("Staff List");
        e->definition.SetupSql = {QStringLiteral("select * from T where (A = :a)")};
        e->definition.Criteria.Add()->name = QStringLiteral("a");
        // The extension is normalised, so the path to use afterwards is the returned one and not
        // the one passed in. The template goes into a second file beside it, with the same base
        // name and ".rtm".
        const QString written = e->ExportDefinition(dir.filePath(QStringLiteral("Report.XML")));
        QCOMPARE(written, dir.filePath(QStringLiteral("Report.xml")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Report.rtm"))));

        auto second = editing(QStringLiteral("Second"));
        second->definition.Description = QStringLiteral("Other");
        // The imported description is in use by the first item: refused, nothing changed.
        QVERIFY_THROWS_EXCEPTION(EditRefused, second->ImportDefinition(written));
        QCOMPARE(second->definition.Description, QStringLiteral("Other"));
        QCOMPARE(column(QStringLiteral("Second"), QStringLiteral("CustomSettings")).toString(), QString());
        // Clears the first item's description, so "Staff List" is free and the import that was
        // refused above now goes through.
        e->DeleteDefinition();
        second->ImportDefinition(written);
        QCOMPARE(second->definition.Criteria.Count(), 1);
        // No SaveDefinition() is called here: the import itself writes to the database.
        QCOMPARE(column(QStringLiteral("Second"), QStringLiteral("CustomDesc")).toString(), QStringLiteral("Staff List"));
        Report loaded;
        TemplateStore(m_db).load(loaded, QStringLiteral("Second"), 10002);
        // "one" is the mark of the first item's template; the second item had "two" until the
        // import replaced it.
        QCOMPARE(loaded.documentName, QStringLiteral("one"));
    }

    void withoutTheRightNothingIsWritten()
    {
        QTemporaryDir dir;
        auto e = editing(QStringLiteral("First"));
        e->definition.Description = QStringLiteral("Staff List");
        // Exported while the right is still granted, so that the import below has a real file and
        // can be refused for the missing right alone.
        const QString file = e->ExportDefinition(dir.filePath(QStringLiteral("Report.xml")));
        e->mayDefine = [] { return false; };
        auto second = editing(QStringLiteral("Second"));
        second->mayDefine = [] { return false; };
        second->definition.Description = QStringLiteral("Mine");
        QVERIFY_THROWS_EXCEPTION(EditRefused, second->SaveDefinition());
        QVERIFY_THROWS_EXCEPTION(EditRefused, second->ImportDefinition(file));
        QVERIFY(column(QStringLiteral("Second"), QStringLiteral("CustomDesc")).isNull());
    }

    void menuListsOnlyFoldersTheUserSees()
    {
        m_db->ensureTable(*Engine::SchemaCatalogue::instance().find(QStringLiteral("rbFolder")));
        struct Folder
        {
            int id, parent;
            const char *name, *type;
        };
        // Folder 4 lies under the common folder 1, and folder 5 under AB's folder 3. Folder 5 has
        // type "C" like the common ones, so its own type does not tell who may see it; its parent
        // has to be taken into account.
        const Folder folders[] = {{1, 0, "Common", "C"},       {2, 0, "JS (User)", "U"}, {3, 0, "AB (User)", "U"},
                                  {4, 1, "Staff", "C"},        {5, 3, "Private", "C"},   {6, 0, "Payroll (Group)", "G"},
                                  {7, 0, "Email", "E"}};
        for (const Folder &f : folders) {
            m_fixture.exec(QStringLiteral("INSERT INTO rbFolder (FolderId, ParentId, Name, Type) VALUES (:i, :p, :n, :t)"),
                           {{QStringLiteral("i"), f.id}, {QStringLiteral("p"), f.parent},
                            {QStringLiteral("n"), QLatin1String(f.name)}, {QStringLiteral("t"), QLatin1String(f.type)}});
            // Each folder gets one item whose description carries the folder's id, "D4" for folder
            // 4, so the menu's texts show directly which folders were let through.
            const QString name = QStringLiteral("In %1").arg(f.id);
            TemplateStore(m_db).save(Report(), name, f.id);
            m_fixture.exec(QStringLiteral("UPDATE rbItem SET CustomDesc = :d, MenuCategory = 'Staff\\' WHERE Name = :n"),
                           {{QStringLiteral("d"), QStringLiteral("D%1").arg(f.id)}, {QStringLiteral("n"), name}});
        }
        const auto menu = [this](const char *code, const char *group) {
            QStringList descriptions;
            const auto items = CustomMenuItems(*m_db, ReportLibrary::LibraryUser{QLatin1String(code), QLatin1String(group)});
            for (items->first(); !items->eof(); items->next())
                descriptions << items->fieldByName(QStringLiteral("CustomDesc"))->asString();
            return descriptions;
        };
        // JS gets the common folders 1 and 4, the user folder 2 and the email folder 7. Folders 3
        // and 6 belong to another user and to a group JS is not in, and 5 is shut out with its
        // parent 3. AB in group Payroll gains 3, 5 and 6 and loses 2.
        QCOMPARE(menu("JS", ""), (QStringList{"D1", "D2", "D4", "D7"}));
        QCOMPARE(menu("AB", "Payroll"), (QStringList{"D1", "D3", "D4", "D5", "D6", "D7"}));
    }
};

// Starts without a GUI application, so tests added here must not create widgets.
QTEST_GUILESS_MAIN(TestCustomReportEditing)
#include "tst_customreportediting.moc"
