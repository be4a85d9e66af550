// The custom module's methods for contacts, associations, dependencies and organisation trees:
// each forwards to its rule with the module's own cursors and those of its neighbours.

#include "CustomTables.h"

#include "data/associations/Dependencies.h"
#include "data/associations/PositionLinks.h"
#include "data/contacts/AddressPhoneDisplay.h"
#include "data/contacts/ContactFields.h"
#include "data/RecordWindowServices.h"
#include "data/staff/EmergencyEntries.h"
#include "data/staffpay/Positions.h"
#include "CommonTables.h"
#include "platform/AppState.h"
#include "data/trees/OrganisationTrees.h"
#include "engine/Errors.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"


// Looks the module up by name on each call and keeps no pointer, so it follows whatever is
// registered at that moment. A missing module throws NotFound; callers that use Guarded make this
// call inside the guarded block, so the error is raised there.
DataModule &TCustomTables::commonModule() const
{
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    if (!common)
        throw Engine::NotFound(QStringLiteral("TCustomTables: the common data module is not there"));
    return *common;
}

// Throws while m_second is unset, so callers can use the result without a test.
// FindStaffFromContact and FindContactFromStaff test m_second themselves because they answer 0 in
// that case.
DataModule &TCustomTables::workModule() const
{
    if (!m_second)
        throw Engine::NotFound(QStringLiteral("TCustomTables: the second custom data module is not there"));
    return *m_second;
}

// Gathers the cursors the association rules share, four from the work module and four from the
// common module. The list is positional: exchanging two neighbouring dataSet entries would still
// compile but send a rule to the wrong table. Both modules are fetched first, so a missing one
// throws before a cursor is looked up.
ContactAssociations::Cursors TCustomTables::associationCursors() const
{
    DataModule &work = workModule();
    DataModule &common = commonModule();
    return {work.dataSet(QStringLiteral("FStaffWork")),
            work.dataSet(QStringLiteral("FLocationWork")),
            work.dataSet(QStringLiteral("FPositionWork")),
            work.dataSet(QStringLiteral("FStaffPositionWork")),
            common.dataSet(QStringLiteral("FcomContactWork")),
            common.table(QStringLiteral("FcomAddressWork")),
            common.table(QStringLiteral("FcomPhoneWork")),
            common.dataSet(QStringLiteral("TcomCompany"))};
}

// The descendants go through the tree's lookup once it has its fields from its master, else
// through the work cursor.
OrganisationTrees::TreeCursors TCustomTables::treeCursors(const OrganisationTrees::TreeDescriptor &tree) const
{
    DataModule &work = workModule();
    TtvnDBISAMTable &lookup = table(QLatin1String(tree.lookup));
    // Both arms are cast to Engine::Table so that the conditional yields a reference to the chosen
    // table itself. A lookup with 0 fields selects the cursor named by tree.work.
    Engine::Table &rows = lookup.fieldCount() > 0 ? static_cast<Engine::Table &>(lookup)
                                                  : static_cast<Engine::Table &>(work.table(QLatin1String(tree.work)));
    OrganisationTrees::TreeCursors cursors{rows};
    // Only a tree marked as location gets these four extra cursors; for other trees they stay
    // unset, so a rule must not count on them. Three come from the work module, while employment
    // is this module's own FStaffEmploymentLookup.
    if (tree.location) {
        cursors.locations = &work.dataSet(QStringLiteral("FLocationWork"));
        cursors.positions = &work.dataSet(QStringLiteral("FPositionWork"));
        cursors.assignments = &work.dataSet(QStringLiteral("FPositionStaffWork"));
        cursors.employment = &dataSet(QStringLiteral("FStaffEmploymentLookup"));
    }
    return cursors;
}

// Gives 0 instead of an error while the second module is not there, so callers must be ready for
// 0. The search runs on FStaffWork, which leaves the record window's staff cursor alone.
qint64 TCustomTables::FindStaffFromContact(qint64 contactCode)
{
    return m_second ? ContactAssociations::findStaffFromContact(m_second->dataSet(QStringLiteral("FStaffWork")),
                                                                contactCode)
                    : 0;
}

qint64 TCustomTables::FindContactFromStaff(qint64 staffCode)
{
    return m_second ? ContactAssociations::findContactFromStaff(m_second->dataSet(QStringLiteral("FStaffWork")),
                                                                staffCode)
                    : 0;
}

// Runs without Guarded, so whatever the rule throws goes straight to the code that changed the
// field. ContactChangeDo works on the same FContactStaff dataset but takes a field name and a
// value, for callers that have no field at hand.
void TCustomTables::ContactChange(Engine::Field &field)
{
    ContactAssociations::contactChange(field, dataSet(QStringLiteral("FContactStaff")));
}

void TCustomTables::ContactChangeDo(const QString &fieldName, const QVariant &value)
{
    ContactAssociations::contactChangeDo(dataSet(QStringLiteral("FContactStaff")), fieldName, value);
}

// The common module is looked up inside the guarded block, so its absence is handled under this
// routine's label like an error from the rule itself.
void TCustomTables::CompanyCodeValidate(Engine::Field &field)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.CompanyCodeValidate"), [&] {
        DataModule &common = commonModule();
        ContactAssociations::companyCodeValidate(field, common.dataSet(QStringLiteral("TcomCompany")),
                                                 common.table(QStringLiteral("FcomAddressWork")),
                                                 common.table(QStringLiteral("FcomPhoneWork")));
    });
}

void TCustomTables::AssignEmpDefaultCompany(const QString &kind, qint64 staffCode, qint64 positionCode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.AssignEmpDefaultCompany"), [&] {
        ContactAssociations::assignEmpDefaultCompany(associationCursors(), kind, staffCode, positionCode);
    });
}

void TCustomTables::AssignEmpDefaultClear(qint64 staffCode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.AssignEmpDefaultClear"),
                          [&] { ContactAssociations::assignEmpDefaultClear(associationCursors(), staffCode); });
}

bool TCustomTables::AssociatedPhoneAddress(const QString &kind, const QString &owner, qint64 code)
{
    // Stays false if the guarded block ends before the rule has answered, so an incomplete run
    // does not count as passed.
    bool passed = false;
    TovrinCommon::Guarded(QStringLiteral("CustomData.AssociatedPhoneAddress"), [&] {
        // The comparison is exact and case-sensitive: "Phone" picks TcomPhone, and any other kind,
        // even "phone", picks TcomAddress. This dataset is separate from the FcomPhoneWork and
        // FcomAddressWork cursors that associationCursors supplies.
        Engine::DataSet &changed = commonModule().dataSet(kind == QLatin1String("Phone") ? QStringLiteral("TcomPhone")
                                                                                         : QStringLiteral("TcomAddress"));
        passed = ContactAssociations::associatedPhoneAddress(associationCursors(), changed, kind, owner, code);
    });
    return passed;
}

void TCustomTables::LocationAddressPhoneUpdateCheck(Engine::DataSet &dataSet)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.LocationAddressPhoneUpdateCheck"), [&] {
        // m_locationMarks belongs to the module, not to the call, so what it holds lasts from one
        // check to the next.
        ContactAssociations::locationAddressPhoneUpdateCheck(dataSet, m_locationMarks, associationCursors());
    });
}

qint64 TCustomTables::AddNewRegistration()
{
    // The caller gets -1 when the guarded block ends before the rule returns a location code.
    qint64 location = -1;
    TovrinCommon::Guarded(QStringLiteral("CustomData.AddNewRegistration"), [&] {
        DataModule &common = commonModule();
        // TLocation is opened or refreshed before the rule runs, although the rule itself is given
        // FLocationWork. If this step throws, the rule is not reached.
        TovrinCommon::OpenOrRefresh(dataSet(QStringLiteral("TLocation")));
        location = ContactAssociations::addNewRegistration(
            common.dataSet(QStringLiteral("TcomCompany")), workModule().dataSet(QStringLiteral("FLocationWork")),
            {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))});
    });
    return location;
}

void TCustomTables::UpdateIncumbentFld(const QString &mode, Engine::DataSet &table, const QString &name, qint64 code)
{
    PositionLinks::updateIncumbentFld(mode, table, name, code);
}

// Takes the assignments from the work module and the employment rows from this module's lookup,
// the same pair that treeCursors supplies for a location tree. The three codes share one type, so
// the compiler will not catch a swapped order.
void TCustomTables::StaffEmploymentCompanyUpdate(qint64 locationCode, qint64 positionCode, qint64 companyCode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.StaffEmploymentCompanyUpdate"), [&] {
        PositionLinks::staffEmploymentCompanyUpdate(workModule().dataSet(QStringLiteral("FPositionStaffWork")),
                                                    dataSet(QStringLiteral("FStaffEmploymentLookup")), locationCode,
                                                    positionCode, companyCode);
    });
}

QString TCustomTables::GetParentDesc(Engine::DataSet &dataSet)
{
    return OrganisationTrees::GetParentDesc(dataSet);
}

void TCustomTables::TreeNameChange(Engine::Field &sender)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TreeNameChange"), [&] {
        // A field whose dataset belongs to no tree is passed over quietly. Cursors are gathered
        // only after a tree is found, so such a field does not need the second module. The field
        // must belong to a dataset, because the pointer is dereferenced.
        if (const OrganisationTrees::TreeDescriptor *tree = OrganisationTrees::treeOf(*sender.dataSet()))
            OrganisationTrees::TreeNameChange(sender, treeCursors(*tree));
    });
}

void TCustomTables::TreeParentCodeChange(Engine::Field &sender)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TreeParentCodeChange"), [&] {
        if (const OrganisationTrees::TreeDescriptor *tree = OrganisationTrees::treeOf(*sender.dataSet()))
            OrganisationTrees::TreeParentCodeChange(sender, treeCursors(*tree));
    });
}

// The tree is known from the field's dataset; the check reads the table behind the work cursor.
void TCustomTables::parentCodeValidate(Engine::Field &sender)
{
    const OrganisationTrees::TreeDescriptor *tree = OrganisationTrees::treeOf(*sender.dataSet());
    if (!tree)
        return;
    // Only the fetching of the table is inside the try block. What the rule below throws therefore
    // reaches the caller unchanged, without being reported here as a failed lookup.
    Engine::Table *shape = nullptr;
    try {
        shape = &workModule().table(QLatin1String(tree->work));
    } catch (...) {
        // The label is put together from the tree's word: the word Location gives
        // CustomData.TLocationParentCodeValidate. std::current_exception must be read inside this
        // handler, while the exception is still being handled.
        TovrinCommon::CallError(TovrinCommon::routineErrorText(
            QStringLiteral("CustomData.T%1ParentCodeValidate").arg(QLatin1String(tree->word)),
            TovrinCommon::exceptionMessage(std::current_exception())));
        // Returning normally would let the validation pass as if the parent had been checked, and
        // going on would use a null shape. Abort stops the caller after the error has been
        // reported above.
        throw Engine::Abort();
    }
    OrganisationTrees::ParentCodeValidate(sender, *tree, *shape);
}

// This and the three validators after it do the same thing. The tree comes from the field's
// dataset, not from the method's name, so the separate names serve only to give each tree its own
// handler.
void TCustomTables::TLocationParentCodeValidate(Engine::Field &sender)
{
    parentCodeValidate(sender);
}

void TCustomTables::TPositionParentCodeValidate(Engine::Field &sender)
{
    parentCodeValidate(sender);
}

void TCustomTables::TAreaParentCodeValidate(Engine::Field &sender)
{
    parentCodeValidate(sender);
}

void TCustomTables::TCommitteeParentCodeValidate(Engine::Field &sender)
{
    parentCodeValidate(sender);
}

bool TCustomTables::DependenciesFound(const QString &kind, qint64 code, bool silent, const QString &scope)
{
    // Starts as true, so a check that ends before its answer is stored reads as "dependencies
    // found", and a caller that deletes only on false leaves the record alone.
    bool found = true;
    TovrinCommon::Guarded(QStringLiteral("CustomData.DependenciesFound"), [&] {
        found = Dependencies::dependenciesFound(*database(), workModule().dataSet(QStringLiteral("FStaffWork")), kind,
                                                code, silent, scope);
    });
    return found;
}

void TCustomTables::AssociatedList(qint64 code, const QString &kind, QString &list, const QString &mode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.AssociatedList"), [&] {
        DataModule &work = workModule();
        // Looks for a dataset by name in this module first and in the work module second, so a
        // name present in both gives this module's own. The second argument is ignored. The
        // function holds a reference to a local of this block, so the rule may use it only during
        // the call.
        const Dependencies::FindDataSet find = [this, &work](const QString &name, const QString &) -> Engine::DataSet & {
            Engine::DataSet *own = component(name);
            return own ? *own : work.dataSet(name);
        };
        // The result comes back through list, so after a failure the caller's string holds
        // whatever it had at that point.
        Dependencies::associatedList(*database(), find, work.dataSet(QStringLiteral("FStaffWork")), code, kind, list,
                                     mode);
    });
}

// The parameter hides the module's own dataSet method here, which is why the datasets are reached
// through workModule() and component(). TPosition goes in as a pointer, which is null when there
// is no such component.
void TCustomTables::TPositionStaffBeforeDelete(Engine::DataSet &dataSet)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TPositionStaffBeforeDelete"), [&] {
        PositionLinks::positionStaffBeforeDelete(
            dataSet, workModule().dataSet(QStringLiteral("FStaffEmploymentWork")), component(QStringLiteral("TPosition")),
            m_marks.positionStaffDeleting, [this](Engine::DataSet &assignment) {
                // Handed over as a callback, so the rule decides when the skills are adjusted and
                // for which assignment; this method adds only the cursors and the word "Delete".
                StaffPay::AssignmentSkillsChange(workCursors(), staffNeighbours(), assignment, QStringLiteral("Delete"));
            });
    });
}

// Passes the same positionStaffDeleting mark that TPositionStaffBeforeDelete uses, so the
// assignment and employment deletions share one piece of state. deletedStaffCode is shared with
// the work cursor's handler below. A change to how either mark is set has to be checked against
// these three methods together.
void TCustomTables::TStaffEmploymentBeforeDelete(Engine::DataSet &dataSet)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TStaffEmploymentBeforeDelete"), [&] {
        PositionLinks::employmentBeforeDelete(dataSet, workModule().dataSet(QStringLiteral("FPositionStaffWork")),
                                              m_marks.positionStaffDeleting, m_marks.deletedStaffCode,
                                              QStringLiteral("CustomData.TStaffEmploymentBeforeDelete"));
    });
}

// Runs the same rule as TStaffEmploymentBeforeDelete, but with FStaffPositionWork in place of
// FPositionStaffWork. Both cursors are declared over PositionStaff.DAT, so the rows are the same
// while the positions are separate. The label given to Guarded and to the rule leaves out "Work",
// which matters when searching for an error text.
void TCustomTables::FStaffEmploymentWorkBeforeDelete(Engine::DataSet &dataSet)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData1.FStaffEmploymentBeforeDelete"), [&] {
        PositionLinks::employmentBeforeDelete(dataSet, workModule().dataSet(QStringLiteral("FStaffPositionWork")),
                                              m_marks.positionStaffDeleting, m_marks.deletedStaffCode,
                                              QStringLiteral("CustomData1.FStaffEmploymentBeforeDelete"));
    });
}

void TCustomTables::SynchronizeAddressPhone(int slot)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.SynchronizeAddressPhone"), [&] {
        // SetAddress and SetPhone are called on TCommonTables, while commonModule returns the base
        // class, so a cast is needed. A module of another type ends the method quietly, whereas a
        // missing module throws.
        auto *common = dynamic_cast<TCommonTables *>(&commonModule());
        if (!common)
            return;
        DataModule &work = workModule();
        // The sources are matched by position, with the two emergency tables next to each other
        // and of the same type, so their order has to be kept. The two functions hold a plain
        // pointer to the common module and are meant for this call.
        const ContactAssociations::DisplaySources sources{
            [common](const QString &kind, qint64 owner, qint64 type) { return common->SetAddress(kind, owner, type); },
            [common](const QString &kind, qint64 owner, qint64 type) { return common->SetPhone(kind, owner, type); },
            dataSet(QStringLiteral("TStaff")),
            dataSet(QStringLiteral("TStaffEmergency")),
            dataSet(QStringLiteral("TStaffEmergency2")),
            dataSet(QStringLiteral("TLocation")),
            work.dataSet(QStringLiteral("FLocationWork")),
            common->dataSet(QStringLiteral("FcomAddressWork")),
            common->dataSet(QStringLiteral("FcomPhoneWork"))};
        // The record kind and the active page are read at the moment of the call, so the same slot
        // can be treated differently depending on the window in front.
        ContactAssociations::synchronizeAddressPhone(slot, AppState::instance().currentRecordKind,
                                                     RecordWindowServices::instance().activePageTag(), sources);
    });
}

void TCustomTables::ChangeCompanyName(qint64 companyCode, const QString &name)
{
    TovrinCommon::Guarded(QStringLiteral("ChangeCompanyName"), [&] {
        // Comes before the rename, so an error in opening TLocation leaves the rule unrun.
        TovrinCommon::OpenOrRefresh(dataSet(QStringLiteral("TLocation")));
        ContactAssociations::changeCompanyName(workModule().dataSet(QStringLiteral("FLocationWork")), companyCode, name,
                                               treeCursors(*OrganisationTrees::treeNamed(QStringLiteral("Location"))));
    });
}

void TCustomTables::SynchronizeEmergency(Engine::DataSet &table, qint64 staffCode, qint64 type)
{
    EmergencyEntries::synchronizeEmergency(table, staffCode, type);
}

// The table comes last here but first in the rule, and first in SynchronizeEmergency as well.
// staffCode and type are both qint64, so exchanging them would go unnoticed by the compiler.
void TCustomTables::ConsiderChangeRec(qint64 staffCode, qint64 type, Engine::DataSet &table)
{
    EmergencyEntries::considerChangeRec(table, staffCode, type);
}

void TCustomTables::SetEmergencyTypeValidate(Engine::Field &field)
{
    EmergencyEntries::setEmergencyTypeValidate(field);
}

void TCustomTables::EmergencyConTypeValidate(Engine::Field &field)
{
    // The three datasets are passed as pointers from component(), which gives null for a name that
    // is not there, so an entry in this list can be null.
    EmergencyEntries::emergencyConTypeValidate(field, {component(QStringLiteral("TStaffEmergencyCon")),
                                                       component(QStringLiteral("TStaffEmergencyCon2")),
                                                       component(QStringLiteral("TStaffEmergencyCon3"))});
}

// The rule gets only the dataset that was posted and none of the module's other cursors, so the
// handler does not depend on which table it is attached to.
void TCustomTables::TStaffEmergencyConAfterPost(Engine::DataSet &dataSet)
{
    EmergencyEntries::considerationAfterPost(dataSet);
}
