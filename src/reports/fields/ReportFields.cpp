/*
 * Builds the calculated fields that a report table needs beyond its own and works out which table
 * a field belongs to. Copying reads the field definitions of a related table and creates matching
 * fields on the report table, changing its structure but moving no row values. A name already on
 * the report table is normally kept, so when several sources share a name, the order of the copy
 * calls matters. The remaining helpers only look up fields or split text and keep no state between
 * calls.
 */
#include "ReportFields.h"

#include "reports/catalogue/ReportErrors.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/FieldDefinitions.h"

namespace ReportFields {

QString FieldTableName(const QString &componentName, const QString &baseFile)
{
    // The first "__" decides: "TStaff__Name" gives "TStaff.DAT", and a name starting with "__"
    // gives just ".DAT".
    const qsizetype at = componentName.indexOf(QLatin1String("__"));
    return at < 0 ? baseFile : componentName.left(at) + QStringLiteral(".DAT");
}

Engine::Field *ReportFieldFind(Engine::DataSet &base, Engine::DataSet *owner, const QString &fieldName)
{
    // The base table wins when both tables have the name.
    if (Engine::Field *field = base.findField(fieldName))
        return field;
    return owner ? owner->findField(fieldName) : nullptr;
}

QString CopyFields(Engine::DataSet &repTable, const QString &repFile, const Engine::DataSet &source,
                   const QString &sourceFile, int dataSet, const AliasOf &aliasOf)
{
    QStringList copied;
    ReportCustom::Guarded(QStringLiteral("CopyFields"), [&] {
        const bool auditOfCommittee = repFile.toUpper() == QLatin1String("COMMITTEEAUDIT.DAT")
                                      && sourceFile.toUpper() == QLatin1String("COMMITTEE.DAT");
        for (int i = 0; i < source.fieldCount(); ++i) {
            const Engine::Field *from = source.field(i);
            const Engine::FieldType type = from->dataType();
            // Tag 2 is already excluded, so the summary fields made by CreateAddressPhoneFld would
            // not be copied onward.
            if (from->tag() >= 2 || type == Engine::FieldType::Memo || type == Engine::FieldType::Graphic)
                continue;
            const QString name = from->fieldName();
            // This match is case-sensitive, unlike the file name comparisons above.
            if (auditOfCommittee && name.contains(QLatin1String("@Area")))
                continue;
            QString label = from->displayLabel();
            if (repTable.hasField(name)) {
                const bool contactCategory = dataSet == 6130 && name.toUpper() == QLatin1String("CATEGORY")
                                             && sourceFile.toUpper() == QLatin1String("CONTACT.DAT");
                if (!contactCategory)
                    continue;
                // The fixed label tells it apart from the category already present, and bypasses
                // the alias lookup.
                label = QStringLiteral("Contact Category");
            } else if (aliasOf) {
                label = aliasOf(sourceFile, name, label);
            }
            // A field that cannot be made is passed over.
            if (TovrinCommon::CreateField(Engine::FieldKind::Calculated, int(type), sourceFile, true, repTable, false,
                                          false, from->alignment(), from->tag(), from->size(), from->displayWidth(),
                                          label, name))
                copied << name;
        }
    });
    return copied.join(QLatin1Char(';'));
}

void CreateAddressPhoneFld(Engine::DataSet &repTable, const QString &addressField, const QString &phoneField)
{
    const QString table = repTable.name();
    // By the argument order used in CopyFields, these numbers are alignment 0, tag 2, size 1000
    // and display width 110.
    TovrinCommon::CreateField(Engine::FieldKind::Calculated, int(Engine::FieldType::String), table, true, repTable,
                              false, false, 0, 2, 1000, 110, QStringLiteral("All Addresses"), addressField);
    TovrinCommon::CreateField(Engine::FieldKind::Calculated, int(Engine::FieldType::String), table, true, repTable,
                              false, false, 0, 2, 500, 50, QStringLiteral("All Phones"), phoneField);
}

LocationLevels LocationLevelsSet(const QString &locationList)
{
    LocationLevels levels;
    QStringList captions;
    QStringList fields;
    for (const QString &word : locationList.split(QLatin1Char(';'))) {
        const QString caption = word.trimmed();
        // Stopping here keeps levels contiguous: "Region; Site;;Room" yields "Region;Site" and
        // count 2, dropping Room. An empty list yields count 0.
        if (caption.isEmpty())
            break;
        captions << caption;
        // The caption is appended first, so numbering starts at 1.
        fields << QStringLiteral("LocLevelDescription%1").arg(captions.size());
    }
    levels.captions = captions.join(QLatin1Char(';'));
    levels.fields = fields.join(QLatin1Char(';'));
    levels.count = int(captions.size());
    return levels;
}

} // namespace ReportFields
