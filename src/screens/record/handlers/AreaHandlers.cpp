/*
 * Reacts to check boxes, file-name edits and web buttons on the committee, area and structure
 * forms, mostly by changing the current row of a form's data set. A check-box click enters through
 * CheckBoxClick, which picks a helper by form kind and object name. The file and web handlers
 * instead look up their controls, table and field by kind in one constant table. The data sets are
 * found by name at each call, so a handler does nothing when the row it needs is missing or empty.
 */
#include "AreaHandlers.h"
#include "HandlerKinds.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/posting/AreaPolicyLinks.h"
#include "data/posting/PostingRules.h"
#include "data/posting/RuleContext.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/MessageDialog.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "screens/main/ModuleLookup.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "toolkit/FormHelpers.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>

namespace Custom {

namespace {

// Per kind its file-name edit, the row and field the name is written to, its web-address edit.
struct FileControls
{
    int kind;
    const char *fileEdit;
    const char *table;
    const char *field;
    // Null, like webEdit, for a kind without a web address; WebAddressClick tests it before
    // comparing names.
    const char *webButton;
    const char *webEdit;
};
const FileControls Files[] = {
    {HandlerKinds::Committee, "comFilenameEdit1", "TCommitteeMeeting", "MinuteFileLocation", nullptr, nullptr},
    {HandlerKinds::Area, "areFilenameEdit1", "TAreaGuideline", "FileLocation", "areBtn1", "areDBEdit2"},
    {HandlerKinds::Structure, "locFilenameEdit1", "TLocationPolicy", "FileLocation", "locBtn1", "locDBEdit2"},
};

// Null for a kind without a row in Files, so callers must test the result before using it.
const FileControls *filesOf(int kind)
{
    for (const FileControls &files : Files)
        if (files.kind == kind)
            return &files;
    return nullptr;
}

// A missing field and a null value both give 0, which callers treat as no contact type, no parent
// or not top level.
qint64 integerOf(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *value = row.findField(field);
    return value && !value->isNull() ? value->asInteger() : 0;
}

// A row already being edited or inserted is left as it is, so its pending values stay.
void editWhenBrowsing(Engine::DataSet &row)
{
    if (row.state() == Engine::DataSetState::Browse)
        row.edit();
}

// An area contact's parent box: the parent area's contact of the same type, or none.
void areaContactBox(TKindForm &form, int contact, bool ticked)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.ChangeCheckBox"), [&] {
        Engine::DataSet *row = RecordForms::formDataSet(contact == 1 ? QStringLiteral("TAreaContact") : QStringLiteral("TAreaContact2"));
        Engine::DataSet *area = RecordForms::formDataSet(QStringLiteral("TArea"));
        Engine::DataSet *work = RecordForms::formDataSet(QStringLiteral("FAreaContactWork"));
        if (!row || !row->isActive() || row->isEmpty() || !area)
            return;
        QVariant parentContact;
        // Unticking skips the lookup, so parentContact stays invalid and the row's contact is
        // cleared below.
        if (ticked && work) {
            if (!work->isActive())
                work->open();
            // Both keys must match: the parent area's code and this row's contact type. With
            // ParentCode 7 and ContactType 2, the contact of area 7 for type 2 is taken.
            const QVariantList found = work->lookup(QStringLiteral("AreaCode;ContactType"),
                                                    {integerOf(*area, QStringLiteral("ParentCode")),
                                                     integerOf(*row, QStringLiteral("ContactType"))},
                                                    QStringLiteral("ContactCode"));
            // The result can be an empty list, and first() on an empty list is undefined.
            if (!found.isEmpty())
                parentContact = found.first();
        }
        editWhenBrowsing(*row);
        Engine::Field *code = row->fieldByName(QStringLiteral("ContactCode"));
        if (parentContact.isValid() && !parentContact.isNull())
            code->setValue(parentContact);
        else
            code->clear();
        // The controls are set last, from the row just changed; the row itself stays unposted
        // here.
        AreaContactControlSet(form, contact, integerOf(*row, QStringLiteral("ContactType")) > 0, ticked);
    });
}

void guidelinePolicyBox(bool ticked)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.DBCheckBoxProcess"), [&] {
        TCustomTables *custom = TCustomTables::instance();
        Engine::DataSet *guideline = RecordForms::formDataSet(QStringLiteral("TAreaGuideline"));
        if (!custom || !guideline || !guideline->isActive() || guideline->isEmpty())
            return;
        const Posting::RuleContext context = PostingRules::context(*custom);
        // Only Abort is swallowed here; any other exception goes on to the surrounding Guarded
        // call.
        try {
            Posting::AreaPolicyLinks::AreaPolicyHandle(context, *guideline, ticked);
        } catch (const Engine::Abort &) {
            // Reported by the link plan.
        }
    });
}

// A location's inherit box n: address 1 and 2, phone 1 and 2 taken from the parent or not.
void locationInheritBox(int n, bool ticked)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.ChangeCheckBox"), [&] {
        TCustomTables *custom = TCustomTables::instance();
        TCommonTables *common = ModuleLookup::commonTables();
        Engine::DataSet *location = RecordForms::formDataSet(QStringLiteral("TLocation"));
        if (!custom || !common || !location || !location->isActive() || location->isEmpty() || n < 1 || n > 4)
            return;
        // Boxes 1 and 2 are address slots 1 and 2; boxes 3 and 4 are phone slots 1 and 2. Box 3
        // gives slot 3 - 2 = 1, so the type comes from SetPhone1 and the set from PhoneCode.
        const bool address = n <= 2;
        const int slot = address ? n : n - 2;
        const qint64 type = integerOf(*location, (address ? QStringLiteral("SetAddress%1") : QStringLiteral("SetPhone%1")).arg(slot));
        const qint64 set = integerOf(*location, address ? QStringLiteral("AddressCode") : QStringLiteral("PhoneCode"));
        common->SetAddressPhoneParent(set, type, common->dataSet(address ? QStringLiteral("TcomAddress") : QStringLiteral("TcomPhone")),
                                      ticked);
        if (address)
            custom->locationMarks().addressChanged = true;
        else
            custom->locationMarks().phoneChanged = true;
        // Takes the box number 1 to 4, not the slot, so address and phone remain distinguishable.
        custom->SynchronizeAddressPhone(n);
        // A pending row is posted before the update check and the refresh; a row in browse state
        // has nothing to post.
        if (location->state() != Engine::DataSetState::Browse)
            location->post();
        custom->LocationAddressPhoneUpdateCheck(*location);
        location->refresh();
    });
}

// Reads one digit at a zero-based position: "CheckBox3" at 8 gives 3. A name too short or a
// character that is not a digit gives 0, which locationInheritBox rejects.
int numberAt(const QString &name, int position)
{
    return name.size() > position ? name.mid(position, 1).toInt() : 0;
}

} // namespace

// Tells the boxes apart by form kind as well as name, and ignores other combinations. The digit's
// position follows the prefix length: 10 for "DBCheckBox", 8 for "CheckBox".
void CheckBoxClick(TKindForm &form, QAbstractButton &box)
{
    if (AppState::instance().starting)
        return;
    const QString name = box.objectName();
    const bool ticked = box.isChecked();
    if (form.kind() == HandlerKinds::Area && (name == QLatin1String("DBCheckBox1") || name == QLatin1String("DBCheckBox2")))
        areaContactBox(form, numberAt(name, 10), ticked);
    else if (form.kind() == HandlerKinds::Area && name == QLatin1String("areCheckBox1"))
        guidelinePolicyBox(ticked);
    else if (form.kind() == HandlerKinds::Structure && name.startsWith(QLatin1String("CheckBox")))
        locationInheritBox(numberAt(name, 8), ticked);
}

// Enables one contact's box, combo and notes; contact is 1 or 2, and anything else is ignored.
// Without a contact type all three are disabled. A tag of 1 keeps the combo or notes disabled
// whatever the other conditions say, so it must be set before this runs.
void AreaContactControlSet(TKindForm &form, int contact, bool hasContactType, bool ticked)
{
    TovrinCommon::Guarded(QStringLiteral("AreaContactControlSet"), [&] {
        if (contact != 1 && contact != 2)
            return;
        Engine::DataSet *area = RecordForms::formDataSet(QStringLiteral("TArea"));
        const bool topLevel = area && area->isActive() && !area->isEmpty() && integerOf(*area, QStringLiteral("Level")) == 1;
        const auto lockedByRights = [](const QWidget *control) { return control->property("tag").toInt() == 1; };
        if (QWidget *box = form.control(QStringLiteral("DBCheckBox%1").arg(contact)))
            Toolkit::enableDisableControl(box, hasContactType);
        // The combos are numbered two higher than the contacts: contact 1 uses areComboBox3. A
        // ticked box locks the combo because the contact comes from the parent, except at level 1.
        // At level 2 and ticked, the combo is disabled while the notes stay enabled.
        if (QWidget *combo = form.control(QStringLiteral("areComboBox%1").arg(contact + 2)))
            Toolkit::enableDisableControl(combo, hasContactType && (topLevel || !ticked) && !lockedByRights(combo));
        if (QWidget *notes = form.control(QStringLiteral("areRich%1").arg(contact)))
            Toolkit::enableDisableControl(notes, hasContactType && !lockedByRights(notes));
    });
}

QString fileNameEditOf(int kind)
{
    const FileControls *files = filesOf(kind);
    return files ? QLatin1String(files->fileEdit) : QString();
}

// Writes the name into the kind's row and leaves that row in edit state; posting is left to
// others. A kind without file controls, or an empty table, changes nothing.
void UpdateFileNameInDS(int kind, const QString &fileName)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.UpdateFileNameInDS"), [&] {
        const FileControls *files = filesOf(kind);
        Engine::DataSet *row = files ? RecordForms::formDataSet(QLatin1String(files->table)) : nullptr;
        if (!row || !row->isActive() || row->isEmpty())
            return;
        editWhenBrowsing(*row);
        row->fieldByName(QLatin1String(files->field))->setAsString(fileName);
    });
}

// The dialog starts from the current name with quotes and outer spaces removed. An empty answer
// leaves both the edit and the row untouched.
void FileNameAfterDialog(TKindForm &form, QLineEdit &edit)
{
    const QString chosen =
        UiServices::instance().askOpenFileName(QString(), QString(edit.text()).remove(QLatin1Char('"')).trimmed());
    if (chosen.isEmpty())
        return;
    edit.setText(chosen);
    UpdateFileNameInDS(form.kind(), edit.text());
}

// Opens the file named in the edit, not the one stored in the row, so a name not yet written is
// used too.
void FileImageClick(TKindForm &form)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.FileImageClick"), [&] {
        const auto *edit = form.controlAs<QLineEdit>(fileNameEditOf(form.kind()));
        if (!edit)
            return;
        const QString fileName = QString(edit->text()).remove(QLatin1Char('"'));
        // isFile() is false for a folder, so a folder's path ends in the not-found message as
        // well.
        if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
            TovrinCommon::ShellExecuteGo(fileName);
            return;
        }
        QVariant unused;
        TovrinCommon::DisplayDialog(6, QStringLiteral("File not found"), fileName + QStringLiteral(" cannot be found"),
                                    QString(), QString(), false, unused);
    });
}

// Acts only for the web button registered for the form's kind; other buttons are ignored. The
// address is read from the edit, with outer spaces removed.
void WebAddressClick(TKindForm &form, QWidget &button)
{
    const FileControls *files = filesOf(form.kind());
    if (!files || !files->webButton || button.objectName() != QLatin1String(files->webButton))
        return;
    if (const auto *edit = form.controlAs<QLineEdit>(QLatin1String(files->webEdit)))
        TovrinCommon::AccessWebAddress(edit->text().trimmed());
}

} // namespace Custom
