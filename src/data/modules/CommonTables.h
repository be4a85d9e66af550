#pragma once

#include "data/calc/CountryNames.h"
#include "shared/DataModule.h"
#include "shared/LocationFile.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace Engine {
class Query;
class Table;
} // namespace Engine

namespace CommonData {
class LookupControl;
class SlotControls;
struct CodeListEntryServices;
struct DeletionCursors;
}
namespace DataRules {
struct PostOutcome;
}

// The data module of the common database: companies, contacts, their address and phone sets, the
// code lists, countries, states and suburbs, attachments, listing-report definitions, the report
// dictionary and the import definitions. One instance lives from the log-in to the end of the
// program; screens and rules reach its tables by component name.
//
// Routines that screens call report their own failures and return a neutral value (-1, false,
// an empty text); the query helpers let errors reach their callers.
class TCommonTables : public DataModule
{
public:
    // What the module needs of the security data module: its two edit-error handlers, and the
    // rows the options and the user's settings are written back to at exit.
    struct Security
    {
        ErrorEvent masterEditError;  // "(C50)"
        ErrorEvent dbisamEditError;  // "(C49)", with retry
        Engine::DataSet *registration = nullptr; // FcomRegistration
        Engine::DataSet *userList = nullptr;     // QUserList
    };

    // The session sesDBCommon is made from the location settings (a folder, or the server).
    TCommonTables(const LocationSettings &settings, const Security &security);
    // On a session that lives elsewhere (tests): it must be named sesDBCommon and hold DBCommon.
    explicit TCommonTables(const Security &security);
    // Writes the options and the user's settings back (merging with what other programs wrote).
    ~TCommonTables() override;

    // Connects and opens the module ("CommonTablesCreate"); a failure is reported and sets the
    // program's start-up error flag. Returns false then.
    bool create();

    // The registration cursor the security module handed over (FcomRegistration), or nullptr.
    Engine::DataSet *registrationCursor() const { return m_security.registration; }

    // The tables whose BeforeOpen refreshes the start-up window, in declaration order.
    QStringList splashTables() const;

    // Companies and contacts.
    qint64 ContactNewEntry(const QString &contactType, const QString &name, qint64 companyCode, Engine::Table &target);
    qint64 CompanyNewEntry(const QString &companyName);
    QString CheckContactDuplication(qint64 excludeCode, const QString &surname, const QString &firstName);
    // Errors reach the caller.
    void CheckChangeActiveFlag(Engine::DataSet &table, const QString &startField, const QString &finishField,
                               const QString &activeField);

    // Address and phone sets.
    QString SetAddress(const QString &ownerKind, qint64 ownerNumber, qint64 type);
    QString SetPhone(const QString &ownerKind, qint64 ownerNumber, qint64 type);
    bool ShowAddressEdit(int left, int top, qint64 setCode, qint64 type);
    bool ShowPhoneEdit(int left, int top, qint64 setCode, qint64 type);
    void UpdateAddress(CommonData::SlotControls &controls, const QString &memoControl, bool &confirmed);
    void UpdatePhone(CommonData::SlotControls &controls, const QString &editControl, bool &confirmed);
    qint64 FindApplicablePhoneAddress(qint64 startCode, qint64 type, const QString &setField, Engine::DataSet &tree,
                                      qint64 &setCode);
    void SetAddressPhoneParent(qint64 setCode, qint64 type, Engine::DataSet &setTable, bool flag);
    void AddressPhoneEnableDisable(const QString &typeLookupName, CommonData::SlotControls &controls);
    void DuplicateAddress(qint64 sourceCode, int sourceType, qint64 targetCode, int targetType, bool copyNotes);
    void DuplicatePhone(qint64 sourceCode, int sourceType, qint64 targetCode, int targetType, bool copyNotes);
    qint64 AddressNewEntry();
    qint64 PhoneNewEntry();

    // Field dictionary, queries, related tables, report items.
    bool UserAliasFieldFound(const QString &tableName, const QString &fieldName, QString &alias);
    QString GetUserAliasField(const QString &tableName, const QString &fieldName);
    // selector 0: the security module's qWork, 1 this module's, 2 the custom module's.
    void ExecuteQuery(const QString &sql, const QString &fieldName, int selector, QString &result,
                      const QVariantMap &parameters = {});
    void ExecQuery(const QString &sql, const QString &fieldName, const QString &databaseName,
                   const QString &sessionName, QString &result, const QVariantMap &parameters = {});
    std::unique_ptr<Engine::Query> OpenQuery(const QString &sql, bool open, bool live,
                                             const QString &databaseName = QString(),
                                             const QString &sessionName = QString(), const QVariantMap &parameters = {});
    void ModifyIndex(Engine::Table &table, const QString &indexFields, const QString &indexName);
    // The open cursors on the table's file in every module, closed; hand them back to reopen.
    QList<Engine::DataSet *> CloseAllRelatedTables(const Engine::Table &table);
    void OpenAllRelatedTables(const QList<Engine::DataSet *> &closed);
    QString GetLeaveExportReportItems();
    QString GetLeavePrintReportItems();

    // Edits that hold: lookups not in their list, pending edits, whole deletions (the rules in
    // src/data/lookups, src/data/edits and src/data/contacts).
    void NotInList(CommonData::LookupControl &lookup, const QString &text, bool &accept);
    void NotInListChoice(CommonData::LookupControl &lookup, const QString &text, bool &accept);
    void CompanyNotInList(CommonData::LookupControl &lookup, const QString &text, bool &accept);
    void ContactNotInList(qint64 companyCode, CommonData::LookupControl &lookup, const QString &text, bool &accept);
    // "End" posts the common tables' pending edits, then the custom module's; the outcome tells
    // the record window whether it may move on.
    DataRules::PostOutcome TransactionProcess(const QString &step);
    bool ContactDelete(qint64 code, const QString &mode, bool silent, bool checkDependencies);
    bool CompanyDelete(qint64 code);

    // Stores the plain text of a rich-text field into its "...Plain" companion; the custom
    // module binds its notes fields to the same routine.
    static void SaveMemoToPlainChange(Engine::Field &field);
    // The contact's FullName from its Title, FirstName and Surname; the custom module's staff
    // contacts take the same rule before they post.
    static void ContactBeforePost(Engine::DataSet &contact);

private:
    void declare();
    void registerHandlers();
    void bindFieldEvents();
    void connectDatabase();
    void openTables();
    void writeBack();
    QString setText(const QString &routine, const char *setTable, const char *setField, const char *memoField,
                    const QString &ownerKind, qint64 ownerNumber, qint64 type);
    bool showEdit(const QString &routine, const char *setTable, qint64 setCode, qint64 type,
                  const std::function<int()> &show);
    Engine::Query &workQuery(int selector) const;
    CommonData::CodeListEntryServices codeListEntryServices();
    std::optional<CommonData::DeletionCursors> deletionCursors(const QString &routine);

    Security m_security;
    std::unique_ptr<CommonDataCalc::CountryNames> m_countryNames;
};
