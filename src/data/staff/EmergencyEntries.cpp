#include "EmergencyEntries.h"

#include "data/RecordWindowServices.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/RtfReader.h"

namespace EmergencyEntries {

namespace {

const QString CodeType = QStringLiteral("Code;Type");

void postPending(Engine::DataSet &dataSet)
{
    if (dataSet.isEditing())
        dataSet.post();
}

// The other slots of a group of type fields on the staff row.
struct TypeGroup
{
    QStringList fields;
};

const TypeGroup emergencyTypes{{QStringLiteral("SetEmergencyType1"), QStringLiteral("SetEmergencyType2")}};
const TypeGroup considerationTypes{
    {QStringLiteral("SetConsiderType1"), QStringLiteral("SetConsiderType2"), QStringLiteral("SetConsiderType3")}};

// True when a slot of the group other than the field's shows the field's new value.
bool takenByAnotherSlot(const Engine::Field &field, const TypeGroup &group)
{
    const qint64 value = field.asInteger();
    for (const QString &other : group.fields) {
        if (other.compare(field.fieldName(), Qt::CaseInsensitive) == 0)
            continue;
        const Engine::Field *slot = field.dataSet()->findField(other);
        if (slot && slot->asInteger() == value)
            return true;
    }
    return false;
}

// The slot's lookups follow the chosen type: enabled only for a type (the contact lookup also only
// while the emergency page is not locked for the user), emptied for none.
void showEmergencyControls(const Engine::DataSet &emergency, qint64 type)
{
    RecordWindowServices &window = RecordWindowServices::instance();
    const bool chosen = type >= 1;
    for (const char *field : {"ContactCode", "SetPhoneType", "SetAddressType"}) {
        const QString control = window.controlOfField(emergency.name(), QLatin1String(field));
        if (control.isEmpty())
            continue;
        const bool enabled = chosen && !(qstrcmp(field, "ContactCode") == 0 && window.pageLocked());
        window.setControlEnabled(control, enabled);
        window.setControlColour(control, enabled ? RecordWindowServices::Colour::Window
                                                 : RecordWindowServices::Colour::Disabled);
        if (!chosen)
            window.setControlText(control, QString());
    }
}

} // namespace

bool synchronizeEmergency(Engine::DataSet &emergency, qint64 staffCode, qint64 type)
{
    return TovrinCommon::Guarded(QStringLiteral("CustomData.SynchronizeEmergency"), [&] {
        emergency.refresh();
        showEmergencyControls(emergency, type);
        if (type < 1 || emergency.locate(CodeType, {staffCode, type}))
            return;
        postPending(emergency);
        emergency.append();
        try {
            emergency.fieldByName(QStringLiteral("Code"))->setAsInteger(staffCode);
            emergency.fieldByName(QStringLiteral("Type"))->setAsInteger(type);
            emergency.fieldByName(QStringLiteral("ContactCode"))->setAsInteger(0);
            emergency.fieldByName(QStringLiteral("Primary"))->setAsBoolean(false);
            emergency.post();
        } catch (...) {
            emergency.cancel();
            throw;
        }
    });
}

bool considerChangeRec(Engine::DataSet &consideration, qint64 staffCode, qint64 type)
{
    return TovrinCommon::Guarded(QStringLiteral("CustomData.ConsiderChangeRec"), [&] {
        postPending(consideration);
        if (staffCode == 0 || type == 0 || consideration.locate(CodeType, {staffCode, type}))
            return;
        // Left in insert: the user writes the notes next, and the next move posts them.
        consideration.append();
        consideration.fieldByName(QStringLiteral("Code"))->setAsInteger(staffCode);
        consideration.fieldByName(QStringLiteral("Type"))->setAsInteger(type);
    });
}

void setEmergencyTypeValidate(Engine::Field &field)
{
    if (field.asInteger() != 0 && takenByAnotherSlot(field, emergencyTypes))
        throw Engine::Abort();
}

void emergencyConTypeValidate(Engine::Field &field, const std::array<Engine::DataSet *, 3> &considerations)
{
    const qint64 value = field.asInteger();
    bool taken = false;
    TovrinCommon::Guarded(QStringLiteral("CustomData.EmergencyConTypeValidate"),
                          [&] { taken = value != 0 && takenByAnotherSlot(field, considerationTypes); });
    if (taken) {
        AppState::instance().recordWindowMayClose = false;
        throw Engine::Abort();
    }
    // A corrected choice lets the window close again.
    AppState::instance().recordWindowMayClose = true;
    const qsizetype slot = considerationTypes.fields.indexOf(field.fieldName(), Qt::CaseInsensitive);
    if (slot < 0 || !considerations[size_t(slot)])
        return;
    const Engine::Field *code = field.dataSet()->findField(QStringLiteral("Code"));
    TovrinCommon::Guarded(QStringLiteral("CustomData.SetConsiderTypeChange"), [&] {
        if (code && !considerChangeRec(*considerations[size_t(slot)], code->asInteger(), value))
            throw Engine::Abort(); // already reported
        // Each consideration note shows only while its type lookup shows a type.
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.DisplayConsideration"),
                                                           {int(slot + 1)});
    });
}

bool considerationAfterPost(Engine::DataSet &consideration)
{
    return TovrinCommon::Guarded(QStringLiteral("CustomData.TStaffEmergencyConAfterPost"), [&] {
        const QString notes = consideration.fieldByName(QStringLiteral("Notes"))->asString();
        // An empty rich-text document is not an empty text: what counts is what the user sees.
        const bool saysNothing = RtfReader::plainText(notes).trimmed().isEmpty();
        if (consideration.fieldByName(QStringLiteral("Code"))->asInteger() == 0
            || consideration.fieldByName(QStringLiteral("Type"))->asInteger() == 0 || saysNothing)
            consideration.deleteRecord();
    });
}

} // namespace EmergencyEntries
