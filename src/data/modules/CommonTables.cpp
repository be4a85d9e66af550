/*
 * Sets up the common database's tables, opens them at start-up and saves the settings at the end.
 * The constructor declares the components and registers their handlers by name; create() then
 * prepares the fields, binds the field events and opens the tables in a fixed order. Handlers
 * reach the record windows through hooks and act only when the window concerned is open or active.
 * The destructor writes options and user settings back through cursors that the security module
 * lends, so those must outlive this object.
 */
#include "CommonTables.h"
#include "PreparedFields.h"

#include "data/ActiveFlags.h"
#include "data/calc/ContactCalc.h"
#include "data/contacts/ContactDuplicates.h"
#include "data/contacts/Deletions.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/SchemaCache.h"
#include "engine/Session.h"
#include "foundation/ErrorReport.h"
#include "foundation/FieldDefinitions.h"
#include "foundation/MessageDialog.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/CommonDataShare.h"
#include "shared/MemoFields.h"
#include "shared/ModuleSessions.h"
#include "shared/NameFormat.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/CalculatedFields.h"

using TovrinCommon::CallError;
using TovrinCommon::Guarded;

namespace {

const QString ModuleName = QStringLiteral("TCommonTables");
const QString SessionName = QStringLiteral("sesDBCommon");
const QString DatabaseName = QStringLiteral("DBCommon");

// The order creation opens the tables in; FcomContactLookup takes TcomContact's fields first.
const char *const OpenOrder[] = {
    "TcomAddress",      "FcomAddressWork", "TcomPhone",       "FcomPhoneWork",     "TcomCompany",     "FcomCompanyWork",
    "TcomContact",      "FcomContact",     "FcomContactWork", "FcomContactLookup", "TcomCountryAll",  "TcomTableList",
    "TcomTableCode",    "TcomAttachment",  "TcomReport",      "TcomReportField",   "TcomTableDef",    "TcomFieldDef",
    "TcomReportFolder", "TcomReportItem",  "QcomCountry",     "QcomState",         "QcomSuburb",      "QcomAddress",
    "QcomPhone",        "QcomAddressC",    "QcomPhoneC",      "QcomTitle",         "QcomSex",         "QcomMarital",
    "QcomCategory",     "QcomCategoryC",   "QcomContMisc",
};

// The rich-text fields whose plain copy follows every change.
struct RichTextField
{
    // Both are component and field names, looked up when the events are bound; a field that is not
    // found is passed over.
    const char *table;
    const char *field;
};
const RichTextField RichTextFields[] = {
    {"TcomCompany", "Notes"}, {"FcomCompanyWork", "Notes"}, {"TcomAddress", "Notes"},
    {"TcomPhone", "Notes"},   {"TcomContact", "Notes"},     {"FcomContact", "Notes"},
    {"FcomContactWork", "Notes"}, {"TcomAttachment", "Description"},
};

// The record windows the module forwards scrolls to, each while its open-flag is set.
struct WindowForward
{
    // The two member pointers let one handler body serve all the rows: one picks the open flag in
    // AppState, the other the hook to run.
    const char *handler;
    bool AppState::*open;
    std::function<void()> MainWindowServices::WindowHooks::*hook;
};
const WindowForward WindowForwards[] = {
    {"TcomCompanyAfterScroll", &AppState::companyWindowOpen, &MainWindowServices::WindowHooks::CompanyAfterScroll},
    {"TcomContactAfterScroll", &AppState::contactWindowOpen, &MainWindowServices::WindowHooks::ContactAfterScroll},
    {"TcomAttachmentAfterScroll", &AppState::attachmentWindowOpen,
     &MainWindowServices::WindowHooks::AttachmentAfterScroll},
};

// Puts a blank line between the tag and the exception's own message; the tag tells which start-up
// step failed.
QString reportText(const QString &tag, std::exception_ptr error)
{
    return tag + QStringLiteral("\r\r") + TovrinCommon::exceptionMessage(error);
}

} // namespace

TCommonTables::TCommonTables(const LocationSettings &settings, const Security &security)
    : TCommonTables(security)
{
    // The components are already declared and their handlers registered by the other constructor;
    // only now does the module get a session.
    adoptSession(ModuleSessions::create(settings, DatabaseName));
}

TCommonTables::TCommonTables(const Security &security)
    : DataModule(ModuleName, SessionName, DatabaseName)
    , m_security(security)
{
    // The order matters: the lines after these two look components up by name, so the components
    // must exist first.
    declare();
    registerHandlers();
    dataSet(QStringLiteral("memContact")).addField(QStringLiteral("ContactCode"), Engine::FieldType::Integer);
    for (const char *name : {"TcomTableDef", "TcomFieldDef"})
        dataSet(QLatin1String(name)).setFilterCaseInsensitive(true);
    // Created after the handlers that use it are registered. They reach it through this object
    // when they run, so it must be set before a table with the suburb calculation opens.
    m_countryNames = std::make_unique<CommonDataCalc::CountryNames>(dataSet(QStringLiteral("TcomCountryAll")));
}

// Runs in the destructor's body, while the members and the borrowed cursors in m_security can
// still be used.
TCommonTables::~TCommonTables()
{
    writeBack();
}

QStringList TCommonTables::splashTables() const
{
    QStringList names;
    for (const Engine::DataSet *component : components()) {
        // Goes by the handler name in the declaration, which has to match the name registered in
        // registerHandlers; components without a declaration or a BeforeOpen are left out.
        const ComponentDecl *decl = declarationOf(component);
        if (decl && decl->beforeOpen && qstrcmp(decl->beforeOpen, "SplashUpdate") == 0)
            names << component->name();
    }
    return names;
}

// The names given here are the ones the declarations refer to, so renaming a handler means
// changing both places.
void TCommonTables::registerHandlers()
{
    // Moves the start-up window on by one step before a table opens, and does nothing when no
    // progress is being shown.
    registerHandler(QStringLiteral("SplashUpdate"), [](Engine::DataSet &) {
        if (AdministrationServices::values().SplashProgress)
            AdministrationServices::Progress(QString());
    });
    registerErrorHandler(QStringLiteral("MasterEditError"),
                         [this](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
                             // The security module may hand over no handler; action then stays as
                             // the engine passed it in. The same holds for the handler below.
                             if (m_security.masterEditError)
                                 m_security.masterEditError(dataSet, error, action);
                         });
    registerErrorHandler(QStringLiteral("DBISAMEditError"),
                         [this](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
                             if (m_security.dbisamEditError)
                                 m_security.dbisamEditError(dataSet, error, action);
                         });
    for (const WindowForward &forward : WindowForwards) {
        const QString name = QLatin1String(forward.handler);
        // The row and its name are captured by value, so each handler keeps its own pair after the
        // loop has moved on.
        registerHandler(name, [forward, name](Engine::DataSet &) {
            const AppState &state = AppState::instance();
            const auto &hook = MainWindowServices::windowHooks().*forward.hook;
            // Start-up opens and positions the tables before there are windows to refresh, hence
            // the test of the starting flag. The hook is looked up at each scroll, so one
            // installed after registration is still found.
            if (state.starting || !(state.*forward.open) || !hook)
                return;
            Guarded(QStringLiteral("CommonData.") + name, hook);
        });
    }
    registerHandler(QStringLiteral("ContactBeforePost"), [](Engine::DataSet &contact) {
        Guarded(QStringLiteral("CommonData.ContactBeforePost"), [&contact] { ContactBeforePost(contact); });
    });
    registerHandler(QStringLiteral("TcomContactAfterPost"), [this](Engine::DataSet &contact) {
        // The warning belongs to someone working in the contact window; contacts posted while that
        // window is inactive raise none.
        const auto &active = MainWindowServices::windowHooks().ContactWindowActive;
        if (AppState::instance().starting || !active || !active())
            return;
        Guarded(QStringLiteral("CommonData.TcomContactAfterPost"), [&] {
            const QString surname = contact.fieldByName(QStringLiteral("Surname"))->asString();
            const QString firstName = contact.fieldByName(QStringLiteral("FirstName"))->asString();
            // One name is enough for a check; only a contact with neither is skipped.
            if (surname.isEmpty() && firstName.isEmpty())
                return;
            // The contact is already stored at this point, so its own code is left out, or it
            // would be reported as its own duplicate. The message is only a warning and undoes
            // nothing.
            const QString warning = CheckContactDuplication(contact.fieldByName(QStringLiteral("Code"))->asInteger(),
                                                            surname, firstName);
            if (warning.isEmpty())
                return;
            QVariant value;
            TovrinCommon::DisplayDialog(5, QStringLiteral("Warning"), warning, QString(), QString(), false, value);
        });
    });
    registerHandler(QStringLiteral("TcomContactCalcFields"), [](Engine::DataSet &contact) {
        Guarded(QStringLiteral("CommonData.TcomContactCalcFields"),
                [&contact] { CommonDataCalc::TcomContactCalcFields(contact); });
    });
    // Uses the shared country names, so a suburb row need not search the country table on its own
    // account.
    registerHandler(QStringLiteral("QcomSuburbCalcFields"), [this](Engine::DataSet &suburb) {
        Guarded(QStringLiteral("CommonData.QcomSuburbCalcFields"),
                [&] { CommonDataCalc::QcomSuburbCalcFields(suburb, *m_countryNames); });
    });
    // Has to run when a country changes, because the suburb calculation goes on using the names
    // held in m_countryNames.
    registerHandler(QStringLiteral("CountryNamesChanged"), [this](Engine::DataSet &) { m_countryNames->drop(); });
    // The rule also gets the report-field table, as a report's fields are kept apart from the
    // report itself.
    registerHandler(QStringLiteral("TcomReportBeforeDelete"), [this](Engine::DataSet &report) {
        CommonData::TcomReportBeforeDelete(report, table(QStringLiteral("TcomReportField")));
    });
}

void TCommonTables::ContactBeforePost(Engine::DataSet &contact)
{
    // Rebuilt at each post from the three parts, so a value written straight into FullName does
    // not last. Edit the parts instead.
    contact.fieldByName(QStringLiteral("FullName"))
        ->setAsString(TovrinCommonShare::JoinNameParts(contact.fieldByName(QStringLiteral("Surname"))->asString(),
                                                       contact.fieldByName(QStringLiteral("FirstName"))->asString(),
                                                       contact.fieldByName(QStringLiteral("Title"))->asString()));
}

void TCommonTables::SaveMemoToPlainChange(Engine::Field &field)
{
    // The rich text has already changed when this runs; an error in making the plain copy is
    // handled by Guarded and is not left to the control that changed the field.
    Guarded(QStringLiteral("CommonData.SaveMemoToPlainChange"),
            [&field] { TovrinCommonShare::ShareStoreRTFStripped(field); });
}

void TCommonTables::bindFieldEvents()
{
    for (const RichTextField &rich : RichTextFields) {
        // A table that is missing on disk may have no fields here. It is passed over, and the
        // failure comes when openTables opens it.
        if (Engine::Field *field = dataSet(QLatin1String(rich.table)).findField(QLatin1String(rich.field)))
            field->onChange = &TCommonTables::SaveMemoToPlainChange;
    }
    // A new file name changes what the attachment window shows just as a move to another row does,
    // so the same hook is run.
    if (Engine::Field *file = dataSet(QStringLiteral("TcomAttachment")).findField(QStringLiteral("FileName"))) {
        file->onChange = [](Engine::Field &) {
            const auto &hook = MainWindowServices::windowHooks().AttachmentAfterScroll;
            if (AppState::instance().attachmentWindowOpen && hook)
                Guarded(QStringLiteral("CommonData.TcomAttachmentFileNameChange"), hook);
        };
    }
}

// Every stored table gets its fields now, so that field events and '@' fields can be bound before
// it opens; FcomContactLookup takes TcomContact's at opening, and TcomCheckKey has no table. Each
// file is described once: the eleven code-list cursors, for one, share TableCode.DAT.
void TCommonTables::connectDatabase()
{
    // The throw is caught in create(), which reports it and sets the start-up error flag.
    Engine::Database *common = database();
    if (!common)
        throw Engine::NotFound(QStringLiteral("Session %1 has no database %2").arg(SessionName, DatabaseName));
    common->open();
    CommonDataShare::RefreshDatasets(*this);
    // One object serves the whole loop, so cursors on the same file can share a single
    // description.
    PreparedFields prepared;
    for (Engine::DataSet *component : components()) {
        // Queries and memory tables fail the cast and are skipped, and so are tables without a
        // file name.
        auto *table = dynamic_cast<TtvnDBISAMTable *>(component);
        if (!table || table->tableName().isEmpty() || table->name() == QLatin1String("FcomContactLookup"))
            continue;
        // A cursor without fields gets them from its file. One that already has fields only needs
        // the calculated ones added, and only when its table exists.
        if (table->fieldCount() == 0)
            prepared.prepare(*table); // a missing table fails when it is opened
        else if (table->exists())
            Catalogue::addCalculatedFields(*table, table->tableName());
    }
    // Has to follow the loop, since an event can be bound only to a field that exists, and has to
    // come before openTables.
    bindFieldEvents();
}

void TCommonTables::openTables()
{
    // The first table that fails to open ends the loop with an exception, and the tables after it
    // stay closed.
    for (const char *name : OpenOrder) {
        Engine::DataSet &table = dataSet(QLatin1String(name));
        // TcomContact stands earlier in OpenOrder, so it is open by now and its fields can be
        // copied. A lookup that already has fields keeps them.
        if (table.name() == QLatin1String("FcomContactLookup") && table.fieldCount() == 0)
            TovrinCommon::DuplicateTableDef(dataSet(QStringLiteral("TcomContact")), table);
        table.open();
    }
    // The memory table has no file and is not in OpenOrder; its single field was added in the
    // constructor.
    dataSet(QStringLiteral("memContact")).open();
}

bool TCommonTables::create()
{
    // State shared by the whole program is reset before a table opens, because handlers run by the
    // opening read these flags.
    AppState &state = AppState::instance();
    // No window of a previous module outlives it: their open marks start cleared.
    state.contactWindowOpen = false;
    state.companyWindowOpen = false;
    state.emailWindowOpen = false;
    state.emailDefaultWindowOpen = false;
    state.reportDesignerActive = false;
    AdministrationServices::securityScreen().SecurityScreenOpen = false;
    // No record has the code -1, so both windows start out tied to none.
    MainWindowServices::values().ContactWindowCode = -1;
    MainWindowServices::values().CompanyWindowCode = -1;

    // The cursors are described as the server's catalogue stands at the start: checked once.
    const Engine::SchemaCache::Hold catalogueHeld;
    // The two steps are caught apart so that the message tells a failed connection from a table
    // that would not open. The catalogue hold above lasts until this method returns and covers
    // both.
    try {
        connectDatabase();
    } catch (...) {
        CallError(reportText(QStringLiteral("(C29 Problem Accessing Common Files"), std::current_exception()));
        // The caller learns of the failure twice, by this flag and by the result false; opening
        // the tables is not tried after a failed connection.
        state.databaseError = true;
        return false;
    }
    try {
        openTables();
    } catch (...) {
        CallError(reportText(QStringLiteral("(C30) Problem Opening One of the Common Files"), std::current_exception()));
        state.databaseError = true;
        return false;
    }
    return true;
}

// The options and the user's settings go back to their rows merged with what other programs
// saved meanwhile; a user row deleted meanwhile is passed over.
void TCommonTables::writeBack()
{
    Guarded(QStringLiteral("CommonData.CommonTablesDestroy"), [this] {
        // The cursor may be missing or already closed at exit; the options are then not written.
        // They go back only when the row for this product's code is found.
        Engine::DataSet *registration = m_security.registration;
        if (registration && registration->isActive()
            && OptionsStore::locatePrimaryRow(*registration, ShareState::instance().ProductCode))
            MemoIniStore(OptionsStore::OptionsIni(), *registration, QStringLiteral("IniSettings")).writeBack();
        Engine::DataSet *users = m_security.userList;
        // An empty user code means there is no row to look for, so the user's settings are
        // skipped.
        if (users && users->isActive() && !AppState::instance().userCode.isEmpty()) {
            // Reads the rows again first, so that a user deleted by another program is not found
            // and the merge starts from the text stored now.
            users->refresh();
            if (users->locate(QStringLiteral("Code"), AppState::instance().userCode))
                MemoIniStore(OptionsStore::UserIni(), *users, QStringLiteral("IniSettings")).writeBack();
        }
    });
}

// The new contact goes into target, the caller's choice of cursor, while keys, company, address
// and phone records go through this module's own tables.
qint64 TCommonTables::ContactNewEntry(const QString &contactType, const QString &name, qint64 companyCode,
                                      Engine::Table &target)
{
    // Caught here and not by Guarded, so that the report carries its own tag. The result -1 is a
    // code that callers such as ContactNotInList take as "nothing created".
    try {
        const CommonDataShare::ContactCursors cursors{
            target,
            dataSet(QStringLiteral("FcomCompanyWork")),
            {table(QStringLiteral("TcomCheckKey")), dataSet(QStringLiteral("TcomTableCode"))},
            table(QStringLiteral("FcomAddressWork")),
            table(QStringLiteral("FcomPhoneWork")),
            &dataSet(QStringLiteral("memContact")),
            OptionsStore::OptionsIni()};
        return CommonDataShare::ContactNewEntryShare(contactType, name, companyCode, cursors, false, true);
    } catch (...) {
        CallError(QStringLiteral("(C33) ") + TovrinCommon::exceptionMessage(std::current_exception()));
        return -1;
    }
}

qint64 TCommonTables::CompanyNewEntry(const QString &companyName)
{
    // Stays -1 when the guarded step fails before assigning; CompanyNotInList then leaves the
    // lookup alone.
    qint64 code = -1;
    Guarded(QStringLiteral("CommonData.CompanyNewEntry"), [&] {
        code = CommonDataShare::CompanyNewEntryShare(
            companyName, table(QStringLiteral("TcomCompany")),
            {table(QStringLiteral("TcomCheckKey")), dataSet(QStringLiteral("TcomTableCode"))});
    });
    return code;
}

QString TCommonTables::CheckContactDuplication(qint64 excludeCode, const QString &surname, const QString &firstName)
{
    // An empty text means no duplicate was found; the handler after a contact's post relies on
    // that. Callers pass the contact's own code, or 0 for one not yet created.
    return CommonData::checkContactDuplication(excludeCode, surname, firstName);
}

void TCommonTables::CheckChangeActiveFlag(Engine::DataSet &table, const QString &startField, const QString &finishField,
                                          const QString &activeField)
{
    // Passed on without Guarded, so a caller that changes the flag during an edit has to deal with
    // the exception itself.
    CommonData::checkChangeActiveFlag(table, startField, finishField, activeField);
}
