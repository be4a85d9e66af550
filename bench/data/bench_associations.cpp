// The two passes that rewrite many rows at once, beside the same updates written as prepared
// statements in one transaction: re-parenting a location with 2,000 descendants among 5,000
// locations, and a company's changed switchboard phone reaching its 2,000 contacts.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/contacts/ContactAssociations.h"
#include "data/trees/OrganisationTrees.h"
#include "engine/Database.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/OptionValues.h"
#include "shared/catalogue/Catalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using BenchSupport::appendRow;
using BenchSupport::openTable;

// Builds one tree of locations and one company with its contacts the first time a benchmark asks
// for them, then runs four benchmarks on that shared data. Two drive the application's own passes
// through engine cursors; the other two issue SELECT and UPDATE statements on the same databases'
// connections. Changes made by one benchmark are still there for the next, so each keeps its edits
// reversible or gives every pass a new value. The cursor benchmarks look up one far-off row after
// each pass, with the clock stopped, to prove that the change arrived.
constexpr int Locations = 5000;
constexpr int Moved = 3;          // the location moved between the two roots, at level 2
constexpr int Branches = 40;      // its children; each has 49 children: 2,000 descendants in all
constexpr int Leaves = 49;
constexpr int Contacts = 2000;
// Contacts take codes 100000 to 101999, and each contact's code is also the code of its phone set.
// The company's own set, 90000, lies outside that range, so updating a contact's phone by code
// cannot touch the company's row.
constexpr qint64 Company = 1, CompanySet = 90000, FirstContact = 100000;

struct Data
{
    TestDatabase data;
    Engine::Database *custom = nullptr;
    Engine::Database *common = nullptr;
    // Declared after the TestDatabase, so these cursors are destroyed before it. Location is
    // opened twice: one cursor is edited while the other looks rows up.
    std::unique_ptr<Engine::Table> locations, lookup, positions, assignments, employment, staff, contacts, addresses,
        phones, companies;

    Data()
    {
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        common = data.addDatabase(QStringLiteral("DBCommon"));
        locations = openTable(custom, "Location");
        lookup = openTable(custom, "Location");
        locations->setName(QStringLiteral("TLocation"));
        positions = openTable(custom, "Position");
        assignments = openTable(custom, "PositionStaff");
        employment = openTable(custom, "Employment");
        staff = openTable(custom, "Staff");
        contacts = openTable(common, "Contact");
        addresses = openTable(common, "Address");
        phones = openTable(common, "Phone");
        companies = openTable(common, "Company");
        fillTree();
        fillContacts();
    }

    // Roots 1 and 2; the moved location 3 under 1 with its 2,000 descendants; the other rows in
    // a two-level fan under 2.
    void fillTree()
    {
        custom->startTransaction();
        // The branch lists the codes from the root down to the row itself, so its length is the
        // level and its first code the root. Nothing checks that it agrees with code and parent;
        // callers must keep them in step. A parent of 0 is stored as null. Leaf 11, with branch 1,
        // 3, 10, 11, gets level 4, Parents "L1/L3/L10" and NameWithParents "L11 (L1/L3/L10)"; its
        // levels 5 to 10 are filled with 0 and no text.
        const auto add = [&](qint64 code, qint64 parent, const QList<qint64> &branch) {
            QList<QPair<QString, QVariant>> values{{"Code", code},
                                                   {"ParentCode", parent > 0 ? QVariant(parent) : QVariant()},
                                                   {"Level", int(branch.size())},
                                                   {"Name", QStringLiteral("L%1").arg(code)},
                                                   {"CompanyCode", Company},
                                                   {"ParentCompanyCode", branch.first()}};
            QStringList names;
            for (int n = 1; n <= 10; ++n) {
                const bool in = n <= branch.size();
                values.append({QStringLiteral("Level%1").arg(n), in ? branch.at(n - 1) : 0});
                values.append({QStringLiteral("LevelDescription%1").arg(n),
                               in ? QStringLiteral("L%1").arg(branch.at(n - 1)) : QString()});
                // The row's own name is left out, so Parents holds ancestors only and stays empty
                // for a root.
                if (in && n < branch.size())
                    names << QStringLiteral("L%1").arg(branch.at(n - 1));
            }
            values.append({"Parents", names.join(u'/')});
            values.append({"NameWithParents", names.isEmpty() ? QStringLiteral("L%1").arg(code)
                                                              : QStringLiteral("L%1 (%2)").arg(code).arg(names.join(u'/'))});
            appendRow(*locations, values);
        };
        add(1, 0, {1});
        add(2, 0, {2});
        add(Moved, 1, {1, Moved});
        qint64 next = 10;
        // Codes run on from 10: branch 10 has leaves 11 to 59, branch 60 has 61 to 109, and so on
        // to 2009. That is 40 + 40 * 49 = 2,000 rows.
        for (int b = 0; b < Branches; ++b) {
            const qint64 branch = next++;
            add(branch, Moved, {1, Moved, branch});
            for (int l = 0; l < Leaves; ++l) {
                const qint64 leaf = next++;
                add(leaf, branch, {1, Moved, branch, leaf});
            }
        }
        qint64 fan = 0;
        // Codes 4 to 9 are unused, so stopping before 5007 gives exactly 5,000 rows: 3 at the top,
        // 2,000 below the moved location and 2,997 here. The first code, 2010, starts a fan, as
        // does every multiple of 50 after it; the codes between become children of the latest one.
        while (next < Locations + 7) {
            const qint64 code = next++;
            if (fan == 0 || code % 50 == 0) {
                fan = code;
                add(code, 2, {2, code});
            } else {
                add(code, fan, {2, fan, code});
            }
        }
        custom->commit();
    }

    // The company's street address and phone sets; its level-1 location (1) shares them; 2,000
    // outside contacts of the company, each with a business phone.
    void fillContacts()
    {
        common->startTransaction();
        appendRow(*companies, {{"Code", Company}, {"Name", "Acme"}, {"AddressCode", CompanySet}, {"PhoneCode", CompanySet}});
        appendRow(*phones, {{"Code", CompanySet}, {"Type", 115}, {"AreaCode", "3"}, {"Number", "9555 0100"}});
        for (int i = 0; i < Contacts; ++i) {
            const qint64 code = FirstContact + i;
            appendRow(*contacts, {{"Code", code}, {"Surname", "Contact"}, {"Type", "HROther"}, {"CompanyCode", Company},
                                  {"PhoneCode", code}});
            appendRow(*phones, {{"Code", code}, {"Type", 105}, {"AreaCode", "3"}, {"Number", "9555 0000"}});
        }
        common->commit();
        // Location belongs to the custom database, so this edit is not part of the transaction
        // just committed on the common one.
        Engine::Table &tree = *locations;
        tree.locate(QStringLiteral("Code"), 1);
        tree.edit();
        tree.fieldByName(QStringLiteral("AddressCode"))->setAsInteger(CompanySet);
        tree.fieldByName(QStringLiteral("PhoneCode"))->setAsInteger(CompanySet);
        tree.post();
    }

    // The result only refers to cursors that Data owns, so it must not outlive Data.
    OrganisationTrees::TreeCursors treeCursors()
    {
        OrganisationTrees::TreeCursors cursors{*lookup};
        cursors.locations = locations.get();
        cursors.positions = positions.get();
        cursors.assignments = assignments.get();
        cursors.employment = employment.get();
        return cursors;
    }
};

// A table as plain SQL names it on either back end: schema and stored names quoted.
QString qualified(Engine::Database *database, const QString &table)
{
    return Engine::quoteName(database->schemaName(), database->storedTableName(table));
}

// Each benchmark calls this before its loop, so the cost of building the rows falls outside the
// timing, whichever benchmark runs first.
Data &data()
{
    static Data made;
    return made;
}

void BM_ReparentLocation(benchmark::State &state)
{
    Data &d = data();
    Engine::Table &row = *d.locations;
    // Assigning ParentCode in the loop sets off the tree pass through this handler. It captures
    // Data by reference, which holds because Data is static.
    row.fieldByName(QStringLiteral("ParentCode"))->onChange = [&d](Engine::Field &field) {
        OrganisationTrees::TreeParentCodeChange(field, d.treeCursors());
    };
    // The moved location starts under root 1, so beginning with 2 and then alternating makes every
    // pass a real change of parent.
    qint64 parent = 2;
    for (auto _ : state) {
        row.locate(QStringLiteral("Code"), Moved);
        row.edit();
        row.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parent);
        row.post();
        state.PauseTiming();
        // A leaf two levels below takes the new root.
        const QVariantList top = d.lookup->lookup(QStringLiteral("Code"), {11}, QStringLiteral("Level1"));
        if (top.isEmpty() || top.first().toLongLong() != parent)
            state.SkipWithError("the descendants were not rewritten");
        state.ResumeTiming();
        parent = parent == 2 ? 1 : 2;
    }
    // The cursor is shared and lives on after this function, so the handler is taken off again.
    row.fieldByName(QStringLiteral("ParentCode"))->onChange = nullptr;
}
// An even count matters: the parents go 2, 1, 2, 1, which leaves the location under root 1, where
// the next benchmark expects it.
BENCHMARK(BM_ReparentLocation)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same 2,001 rows rewritten by key, the branch copy and texts bound, in one transaction.
void BM_RawReparentLocation(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.custom->connection();
    const QString table = qualified(d.custom, QStringLiteral("Location"));
    qint64 root = 2;
    for (auto _ : state) {
        connection.transaction();
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE %1 SET \"Level1\" = ?, \"LevelDescription1\" = ?, \"Parents\" = ?, "
                                      "\"NameWithParents\" = ?, \"ParentCompanyCode\" = ? WHERE \"Code\" = ?")
                           .arg(table));
        QSqlQuery select(connection);
        // Every row of the moved branch, the moved location included, stores code 3 as its second
        // level, so this one condition finds all 2,001 rows without walking the tree.
        select.prepare(QStringLiteral("SELECT \"Code\", \"Name\", \"Parents\" FROM %1 WHERE \"Level2\" = ?").arg(table));
        select.addBindValue(Moved);
        if (!select.exec())
            state.SkipWithError(qPrintable(select.lastError().text()));
        while (select.next()) {
            // Drops the old root's name and puts the new one in front: "L1/L3/L10" becomes
            // "L2/L3/L10", and the moved location's own "L1" becomes "L2". Cutting two characters
            // works only because both roots have one-digit codes.
            const QString parents = QStringLiteral("L%1").arg(root) + select.value(2).toString().mid(2);
            update.addBindValue(root);
            update.addBindValue(QStringLiteral("L%1").arg(root));
            update.addBindValue(parents);
            update.addBindValue(select.value(1).toString() + QStringLiteral(" (") + parents + u')');
            update.addBindValue(root);
            update.addBindValue(select.value(0));
            if (!update.exec())
                state.SkipWithError(qPrintable(update.lastError().text()));
        }
        connection.commit();
        root = root == 2 ? 1 : 2;
    }
}
BENCHMARK(BM_RawReparentLocation)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CompanyPhoneToContacts(benchmark::State &state)
{
    Data &d = data();
    OptionValues::setInteger(OptionValues::store(), QStringLiteral("bioAddress"), 1);
    const ContactAssociations::Cursors cursors{*d.staff,    *d.locations, *d.positions, *d.assignments,
                                               *d.contacts, *d.addresses, *d.phones,    *d.companies};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Stays outside the timing, as only the spread to the contacts is measured. The number
        // changes each round, "9555 0001", then "9555 0002", so a value left by an earlier pass
        // cannot satisfy the check below. The pass is then handed this same cursor, placed on the
        // company's type 115 row.
        d.phones->locate(QStringLiteral("Code;Type"), {CompanySet, 115});
        d.phones->edit();
        d.phones->fieldByName(QStringLiteral("Number"))->setAsString(QStringLiteral("9555 %1").arg(++round, 4, 10, QLatin1Char('0')));
        d.phones->post();
        state.ResumeTiming();
        if (!ContactAssociations::associatedPhoneAddress(cursors, *d.phones, QStringLiteral("Phone"),
                                                         QStringLiteral("Company"), Company))
            state.SkipWithError("the pass failed");
        state.PauseTiming();
        // Looks at the last contact made, 101999, whose type 105 row should now carry the number
        // set on the company's type 115 row.
        const QVariantList reached = d.phones->lookup(QStringLiteral("Code;Type"), {FirstContact + Contacts - 1, 105},
                                                      QStringLiteral("Number"));
        if (reached.isEmpty() || reached.first().toString() != QStringLiteral("9555 %1").arg(round, 4, 10, QLatin1Char('0')))
            state.SkipWithError("the contacts were not reached");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompanyPhoneToContacts)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_RawCompanyPhoneToContacts(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.common->connection();
    const QString phones = qualified(d.common, QStringLiteral("Phone"));
    const QString contacts = qualified(d.common, QStringLiteral("Contact"));
    int round = 0;
    for (auto _ : state) {
        // The 9666 prefix keeps these numbers apart from the 9555 ones of the cursor benchmark, so
        // the updates write new values.
        const QString number = QStringLiteral("9666 %1").arg(++round, 4, 10, QLatin1Char('0'));
        connection.transaction();
        QSqlQuery select(connection);
        select.prepare(QStringLiteral("SELECT \"PhoneCode\" FROM %1 WHERE \"CompanyCode\" = ?").arg(contacts));
        select.addBindValue(Company);
        if (!select.exec())
            state.SkipWithError(qPrintable(select.lastError().text()));
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE %1 SET \"CountryCode\" = ?, \"AreaCode\" = ?, \"Number\" = ?, \"PhoneMemo\" = ? "
                                      "WHERE \"Code\" = ? AND \"Type\" = 105")
                           .arg(phones));
        while (select.next()) {
            // Values bind by position, so their order must follow the placeholders; after each
            // exec, binding starts again at the first.
            update.addBindValue(QString());
            update.addBindValue(QStringLiteral("3"));
            update.addBindValue(number);
            update.addBindValue(QStringLiteral("(03) ") + number);
            update.addBindValue(select.value(0));
            if (!update.exec())
                state.SkipWithError(qPrintable(update.lastError().text()));
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawCompanyPhoneToContacts)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

// The BENCHMARK lines register their functions during static initialisation, so the runner needs
// only the command line.
int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
