/*
 * Describes the datasets of the common data module and hands the descriptions to build(). A static
 * list gives the tables with their file, index, filter, handler names and tag; two small functions
 * describe a memory table and a work query; the code-list cursors come from the catalogue through
 * a callback that adjusts them. declare() passes these on as tables first, then code lists, then
 * the remaining two. Handlers appear here as text, so the compiler cannot catch a misspelt name.
 */
#include "CommonTables.h"

#include "CodeListComponents.h"

#include <vector>

namespace {

constexpr const char *Splash = "SplashUpdate";
constexpr const char *Master = "MasterEditError";
constexpr const char *Dbisam = "DBISAMEditError";
// Column values for the email argument of table(). They are plain bools, distinct from
// ComponentDecl::On and ComponentDecl::Off, which table() puts in their place.
constexpr bool On = true;
constexpr bool Off = false;

// Fills one declaration from a row's columns. Most arguments are plain character pointers, so two
// swapped columns still compile; check the order when adding a row. events holds Event=Handler
// pairs split by semicolons. The TcomCompany row, for example, gives one AfterScroll pair and tag
// 1, while FcomCompanyWork leaves both out and gets nullptr and 0.
ComponentDecl table(const char *name, const char *file, const char *index, const char *filter, bool email,
                    const char *beforeOpen, const char *editError, const char *events = nullptr, int tag = 0)
{
    ComponentDecl decl{name};
    decl.table = file;
    decl.index = index;
    decl.filter = filter;
    decl.email = email ? ComponentDecl::On : ComponentDecl::Off;
    // No column controls this, so a row that needs another audit setting also needs a new
    // parameter here.
    decl.audit = ComponentDecl::Off;
    decl.beforeOpen = beforeOpen;
    decl.editError = editError;
    decl.events = events;
    decl.tag = tag;
    return decl;
}

// The module's tables, in the order of its form resource.
const ComponentDecl Tables[] = {
    table("TcomCompany", "Company.DAT", "idxCompany_Name", nullptr, On, Splash, Master,
          "AfterScroll=TcomCompanyAfterScroll", 1),
    table("FcomCompanyWork", "Company.DAT", "idxCompany_Name", nullptr, On, Splash, Dbisam),
    table("TcomContact", "Contact.DAT", nullptr, nullptr, On, Splash, Master,
          "BeforePost=ContactBeforePost;AfterPost=TcomContactAfterPost;AfterScroll=TcomContactAfterScroll;"
          "OnCalcFields=TcomContactCalcFields",
          2),
    table("FcomContact", "Contact.DAT", nullptr, nullptr, On, Splash, Dbisam, "BeforePost=ContactBeforePost"),
    table("FcomContactWork", "Contact.DAT", nullptr, nullptr, On, Splash, Dbisam),
    table("FcomContactLookup", "Contact.DAT", "idx_Contact_Surname", nullptr, On, Splash, Dbisam,
          "OnCalcFields=TcomContactCalcFields"),
    table("TcomAddress", "address.DAT", nullptr, nullptr, On, Splash, Master),
    table("FcomAddressWork", "address.DAT", nullptr, nullptr, On, Splash, Dbisam),
    table("TcomPhone", "Phone.DAT", nullptr, nullptr, On, Splash, Master),
    table("FcomPhoneWork", "Phone.DAT", nullptr, nullptr, On, Splash, Dbisam),
    table("TcomTableList", "table.DAT", nullptr, nullptr, On, Splash, Master),
    table("TcomTableCode", "TableCode.DAT", "idx_TableCodeLongDesc", nullptr, On, Splash, Master),
    table("TcomCountryAll", "Country.DAT", nullptr, nullptr, On, Splash, Master,
          "AfterPost=CountryNamesChanged;AfterDelete=CountryNamesChanged;AfterRefresh=CountryNamesChanged"),
    table("QcomCountry", "Country.DAT", "idxName", "Type = 'C'", On, nullptr, nullptr),
    table("QcomState", "Country.DAT", "idxName", "Type = 'S'", On, nullptr, nullptr),
    table("QcomSuburb", "Country.DAT", "idxName", "Type = 'B'", On, Splash, nullptr,
          "OnCalcFields=QcomSuburbCalcFields"),
    table("TcomAttachment", "Attachment.DAT", nullptr, nullptr, On, Splash, Master,
          "AfterScroll=TcomAttachmentAfterScroll"),
    table("TcomCheckKey", nullptr, nullptr, nullptr, On, Splash, Dbisam),
    table("TcomReport", "Report.DAT", nullptr, nullptr, On, Splash, Dbisam, "BeforeDelete=TcomReportBeforeDelete"),
    table("TcomReportField", "ReportFields.DAT", "idxOrder", nullptr, On, Splash, Dbisam),
    table("TcomReportDefault", "ReportDefault.DAT", nullptr, nullptr, On, nullptr, nullptr),
    table("TcomReportFieldsDefault", "ReportFieldsDefault.DAT", "idxOrder", nullptr, On, nullptr, nullptr),
    table("TcomTableDef", "rbTable.DAT", nullptr, nullptr, Off, nullptr, nullptr),
    table("TcomFieldDef", "rbField.DAT", nullptr, nullptr, Off, nullptr, nullptr),
    table("TcomReportFolder", "rbFolder.DAT", nullptr, nullptr, Off, nullptr, nullptr),
    table("TcomReportItem", "rbItem.DAT", nullptr, nullptr, Off, nullptr, nullptr),
    table("QLeaveExportReportItems", "rbItem", "ixFolderIdItemTypeName", "FolderId = 10002", On, Splash, nullptr,
          "OnCalcFields=QcomSuburbCalcFields"),
    table("TcomImportDefinition", "ImportDefinition.DAT", nullptr, nullptr, Off, Splash, Master),
    table("FcomImportDefinition", "ImportDefinition.DAT", nullptr, nullptr, Off, Splash, Master),
};

ComponentDecl memContact()
{
    ComponentDecl decl{"memContact"};
    decl.kind = ComponentDecl::MemoryTable;
    return decl;
}

// TCommonTables::workQuery() finds this component by the name qWork and casts it to Engine::Query,
// so changing the name or the kind would break selector 1 there.
ComponentDecl workQueryDecl()
{
    ComponentDecl decl{"qWork"};
    decl.kind = ComponentDecl::Query;
    return decl;
}

// The code-list cursors the catalogue gives this module send no alerts; only the titles show on
// the start-up clock.
const std::vector<ComponentDecl> &codeListDecls()
{
    // Built on the first call and kept until the program ends, because the function returns a
    // reference into it and declare() takes pointers to its elements.
    static const CodeListComponents lists =
        CodeListComponents::of("TCommonTables", [](const Catalogue::CodeListCursor &cursor, ComponentDecl &decl) {
            decl.email = ComponentDecl::Off;
            // qstrcmp gives 0 for equal strings, so the handler name goes to the cursor called
            // QcomTitle and the others get nullptr.
            decl.beforeOpen = qstrcmp(cursor.name, "QcomTitle") == 0 ? Splash : nullptr;
        });
    return lists.decls;
}

} // namespace

void TCommonTables::declare()
{
    static const ComponentDecl others[] = {memContact(), workQueryDecl()};
    build(Tables);
    const std::vector<ComponentDecl> &lists = codeListDecls();
    // Unlike the two arrays, a vector does not carry its length in its type, so it goes in as
    // begin and end pointers; an empty list makes them equal.
    build(lists.data(), lists.data() + lists.size());
    build(others);
}
