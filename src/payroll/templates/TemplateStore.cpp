/*
 * Moves a payroll template between the payroll-link tables and a TTemplate in memory. Loading
 * gathers the rules and the field dictionary into maps, then walks the payroll field rows and
 * builds one field for each rule filed under that row, so a rule without a field row is not
 * loaded. Saving deletes the template's rules and header and inserts them anew inside one
 * transaction scope; it issues no statement of its own against PLPayrollField. Both directions
 * need the template's Id and DBFunctions set beforehand.
 */
#include "TemplateStore.h"

#include "payroll/link/PaylinkTables.h"

#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/TransactionScope.h"
#include "shared/DBFunctions.h"
#include "shared/DataModule.h"

#include <QHash>
#include <map>

namespace MapFields::TemplateStore {

namespace {

// The guarded readers: a column the row lacks reads as empty or 0.
QString text(const Engine::DataSet &row, const QString &name)
{
    const Engine::Field *field = row.findField(name);
    return field ? field->asString() : QString();
}

// A null value reads as 0 too, so callers cannot tell it from a stored 0.
qint64 number(const Engine::DataSet &row, const QString &name)
{
    const Engine::Field *field = row.findField(name);
    return field && !field->isNull() ? field->asInteger() : 0;
}

// Unlike the two readers above, this one has no fallback for a missing column, so a query must
// select each flag that is read from it.
bool flag(const Engine::DataSet &row, const QString &name)
{
    return row.fieldByName(name)->asBoolean();
}

// Both load and save come through here before their first statement, so a template without
// DBFunctions stops with a StateError before any SQL runs.
TDBFunctions &functionsOf(const TTemplate &templ)
{
    if (!templ.DBFunctions)
        throw Engine::StateError(QStringLiteral("Template %1 has no database access").arg(templ.Id));
    return *templ.DBFunctions;
}

// Binds the template's Id as the only parameter, so the SQL given must name it :Id. The caller
// owns the opened query.
std::unique_ptr<Engine::Query> openQuery(const TTemplate &templ, const QString &sql)
{
    auto query = functionsOf(templ).CreateQuery(sql, false, {{QStringLiteral("Id"), templ.Id}});
    query->open();
    return query;
}

// The rule columns, keyed by dataset and the payroll field before the first comma.
struct Rule
{
    QString payrollFields, hrFields, referenceTableRule, customScript;
    bool isActive = false, inPayrollKeysList = false, displayInProc = false, lookup = false;
    quint16 rec = 0;
};
using RuleKey = std::pair<QString, QString>;

// Several rules may share a dataset and a first payroll field, hence the multimap. Equal keys keep
// their insertion order, so such rules stay in the query's PayrollFields order.
std::multimap<RuleKey, Rule> readRules(const TTemplate &templ)
{
    auto query = openQuery(templ, QStringLiteral("select DatasetName, PayrollFields, HRFields, ReferenceTableRule, "
                                                 "CustomScript, IsActive, InPayrollKeysList, DisplayInProc, Rec, Lookup "
                                                 "from PLRule where TemplateId = :Id order by PayrollFields"));
    std::multimap<RuleKey, Rule> rules;
    for (; !query->eof(); query->next()) {
        Rule rule;
        rule.payrollFields = text(*query, QStringLiteral("PayrollFields"));
        rule.hrFields = text(*query, QStringLiteral("HRFields"));
        rule.referenceTableRule = text(*query, QStringLiteral("ReferenceTableRule"));
        rule.customScript = text(*query, QStringLiteral("CustomScript"));
        rule.isActive = flag(*query, QStringLiteral("IsActive"));
        rule.inPayrollKeysList = flag(*query, QStringLiteral("InPayrollKeysList"));
        rule.displayInProc = flag(*query, QStringLiteral("DisplayInProc"));
        rule.lookup = flag(*query, QStringLiteral("Lookup"));
        // Rec is held in 16 bits, so its range here is 0 to 65535.
        rule.rec = quint16(number(*query, QStringLiteral("Rec")));
        // A rule on "A,B" is filed under "A" and is found when the field row of A comes by; the
        // whole list stays in payrollFields. The keys compare exactly, case included.
        rules.emplace(RuleKey(text(*query, QStringLiteral("DatasetName")), rule.payrollFields.section(u',', 0, 0)), rule);
    }
    return rules;
}

struct DictionaryEntry
{
    QString fieldName, userAlias, tableName;
};

// Without a dictionary the map is empty, and load then adds the HR fields without looking up their
// names. A closed dataset is opened and left open.
QHash<qint32, DictionaryEntry> readDictionary(Engine::DataSet *dictionary)
{
    QHash<qint32, DictionaryEntry> entries;
    if (!dictionary)
        return entries;
    if (!dictionary->isActive())
        dictionary->open();
    // The row indexes 0 to 3 below rely on this order.
    const QList<Engine::Field *> fields{dictionary->fieldByName(QStringLiteral("Id")),
                                        dictionary->fieldByName(QStringLiteral("FieldName")),
                                        dictionary->fieldByName(QStringLiteral("UserAlias")),
                                        dictionary->fieldByName(QStringLiteral("TableName"))};
    for (const QVariantList &row : dictionary->columnValues(fields)) {
        // Rows without an Id are passed over, and the first row of a repeated Id wins.
        if (!row.value(0).isNull() && !entries.contains(row.value(0).toInt()))
            entries.insert(row.value(0).toInt(), {row.value(1).toString(), row.value(2).toString(), row.value(3).toString()});
    }
    return entries;
}

// The descriptions of a type list in its order, read once per load and only when needed.
class TypeList
{
public:
    explicit TypeList(Engine::DataSet *list) : m_list(list) {}

    // The first type whose description occurs in the text.
    QString firstIn(const QString &description)
    {
        if (!m_read) {
            // Set before reading, so a null or empty list is not tried again for each field.
            m_read = true;
            if (m_list) {
                if (!m_list->isActive())
                    m_list->open();
                for (const QVariantList &row : m_list->columnValues({m_list->fieldByName(QStringLiteral("DescriptionLong"))}))
                    m_names.append(row.value(0).toString());
            }
        }
        // The list's order decides, not the position in the text: with "Home" listed before
        // "Work", the text "Work or Home" gives "Home". Empty names are skipped because an empty
        // string occurs in every text.
        for (const QString &name : m_names) {
            if (!name.isEmpty() && description.contains(name))
                return name;
        }
        return QString();
    }

private:
    // Not owned, and may be null; firstIn then finds nothing.
    Engine::DataSet *m_list;
    bool m_read = false;
    QStringList m_names;
};

// The type a payroll field's description names, kept for its record unless one is kept already.
void recordType(QHash<quint16, QString> &byRec, const TPayrollField &field, TypeList &types)
{
    if (byRec.contains(field.Rec))
        return;
    const QString name = types.firstIn(field.Description);
    if (!name.isEmpty())
        byRec.insert(field.Rec, name);
}

// Each type once, compared as whole names of the list.
void addType(QStringList &types, const QString &name)
{
    if (!types.contains(name))
        types.append(name);
}

} // namespace

// Only null entries of the copy are filled, so datasets the caller gave win. An entry whose module
// does not exist stays null, which load accepts.
TTemplate::Lookups liveLookups(const TTemplate::Lookups &given)
{
    TTemplate::Lookups lookups = given;
    if (!lookups.fieldDictionary && TPaylinkTables::instance())
        lookups.fieldDictionary = TPaylinkTables::instance()->component(QStringLiteral("TcomFieldDef"));
    if (DataModule *common = DataModule::named(QStringLiteral("CommonTables"))) {
        if (!lookups.addressTypes)
            lookups.addressTypes = common->component(QStringLiteral("QcomAddress"));
        if (!lookups.phoneTypes)
            lookups.phoneTypes = common->component(QStringLiteral("QcomPhone"));
    }
    return lookups;
}

// One pass over the field rows builds the payroll fields. The address and phone types are worked
// out in a second pass, because a type recorded for a Rec can come from a later field than the one
// that needs it.
void load(TTemplate &templ, const TTemplate::Lookups &lookups)
{
    {
        auto header = openQuery(templ, QStringLiteral("select ProgramId, Name from PLTemplate where Id = :Id"));
        templ.Name = text(*header, QStringLiteral("Name"));
        templ.ProgramId = text(*header, QStringLiteral("ProgramId"));
    }
    // A template without a name gets neither fields nor types.
    if (templ.Name.isEmpty())
        return;

    const std::multimap<RuleKey, Rule> rules = readRules(templ);
    const QHash<qint32, DictionaryEntry> dictionary = readDictionary(lookups.fieldDictionary);
    TypeList addressList(lookups.addressTypes), phoneList(lookups.phoneTypes);
    QHash<quint16, QString> addressByRec, phoneByRec;

    // The left joins keep a payroll field that has no display category or program dataset. The
    // sort order is the order in which the fields are added to the template.
    auto fields = openQuery(templ, QStringLiteral(
        "select pf.DatasetName, pf.FieldName, pf.FieldDescription, pf.DisplayOrder, pf.ReadOnly, pf.Sorted, "
        "pf.TableCode, pf.AddNew, c.Name as CategoryName, pd.IsEmployeeSub from PLPayrollField pf "
        "left outer join PLDisplayCategory c on c.Id = pf.DisplayCategoryId "
        "left outer join PLProgramDataset pd on pd.TemplateId = pf.TemplateId and pd.DatasetName = pf.DatasetName "
        "where pf.TemplateId = :Id order by pf.DatasetName, pf.DisplayOrder"));
    for (; !fields->eof(); fields->next()) {
        const QString datasetName = text(*fields, QStringLiteral("DatasetName"));
        // Every rule filed under this dataset and field yields its own payroll field; with no such
        // rule the row adds nothing.
        const auto [first, last] = rules.equal_range(RuleKey(datasetName, text(*fields, QStringLiteral("FieldName"))));
        for (auto it = first; it != last; ++it) {
            const Rule &rule = it->second;
            TPayrollField field;
            field.Name = rule.payrollFields;
            // A lookup rule is described by its own field list. The text chosen here is also the
            // one recordType searches for a type name.
            field.Description = rule.lookup ? rule.payrollFields : text(*fields, QStringLiteral("FieldDescription"));
            field.ReferenceTableRule = rule.referenceTableRule;
            field.CustomScript = rule.customScript;
            field.IsActive = rule.isActive;
            field.InPayrollKeysList = rule.inPayrollKeysList;
            field.DisplayInProc = rule.displayInProc;
            field.Lookup = rule.lookup;
            field.Rec = rule.rec;
            field.CategoryName = text(*fields, QStringLiteral("CategoryName"));
            field.DatasetName = datasetName;
            field.ReadOnly = flag(*fields, QStringLiteral("ReadOnly"));
            field.Sorted = flag(*fields, QStringLiteral("Sorted"));
            field.IsEmployeeSub = flag(*fields, QStringLiteral("IsEmployeeSub"));
            field.DisplayOrder = qint32(number(*fields, QStringLiteral("DisplayOrder")));
            field.TableCode = qint32(number(*fields, QStringLiteral("TableCode")));
            field.AddNew = flag(*fields, QStringLiteral("AddNew"));

            const QString where = QStringLiteral("Template %1, dataset %2, payroll field %3").arg(templ.Id, datasetName, field.Name);
            // Taken by value, since the dictionary's names are filled in before the HR field is
            // added.
            for (THRField hr : SplitHRFields(rule.hrFields, where)) {
                const auto found = dictionary.constFind(hr.Id);
                // An HR field whose Id the dictionary lacks is still added below, with only what
                // SplitHRFields gave it.
                if (found != dictionary.constEnd()) {
                    hr.Name = found->fieldName;
                    hr.Description = found->userAlias;
                    hr.TableName = found->tableName;
                    // Code 45 searches the address list and 46 the phone list. This happens only
                    // for HR fields found in the dictionary, so a field with none of them records
                    // no type.
                    if (field.TableCode == 45)
                        recordType(addressByRec, field, addressList);
                    else if (field.TableCode == 46)
                        recordType(phoneByRec, field, phoneList);
                }
                field.HRFields.AddHRField(hr);
            }
            templ.PayrollFields.AddPayrollField(field);
        }
    }

    QStringList addressTypes, phoneTypes;
    for (const TPayrollField &field : templ.PayrollFields) {
        const THRField *first = field.HRFields.Items(0);
        // Only active, read-only fields count, and the first HR field alone decides the table. A
        // field without HR fields has no first item and is skipped.
        if (!first || !field.IsActive || !field.ReadOnly)
            continue;
        const QString table = first->TableName.toUpper();
        // The type is looked up by Rec, not by the field's own text: if "Home address" and "City"
        // share Rec 3 and the first recorded "Home", both bring "Home" and it is added once.
        if (table == QLatin1String("ADDRESS.DAT") && addressByRec.contains(field.Rec))
            addType(addressTypes, addressByRec.value(field.Rec));
        else if (table == QLatin1String("PHONE.DAT") && phoneByRec.contains(field.Rec))
            addType(phoneTypes, phoneByRec.value(field.Rec));
    }
    templ.AddressTypes = addressTypes.join(u';');
    templ.PhoneTypes = phoneTypes.join(u';');
}

// Replaces the stored header and rules instead of updating them, so rules no longer in the
// template disappear. The commit comes only after the last insert.
void save(const TTemplate &templ)
{
    TDBFunctions &functions = functionsOf(templ);
    const QVariantMap id{{QStringLiteral("Id"), templ.Id}};
    auto remove = functions.CreateQuery(QStringLiteral("delete from PLRule where TemplateId = :Id"), false, id);
    // The delete is created before the scope opens because the scope needs its database, but it
    // runs afterwards so that it belongs to the transaction.
    Engine::TransactionScope unit(remove->database());
    remove->execSql();
    // The rules go before the header they refer to, and are written back after it.
    functions.CreateQuery(QStringLiteral("delete from PLTemplate where Id = :Id"), false, id)->execSql();
    functions
        .CreateQuery(QStringLiteral("insert into PLTemplate (Id, Name, ProgramId) values (:Id, :Name, :ProgramId)"), false,
                     {{QStringLiteral("Id"), templ.Id},
                      {QStringLiteral("Name"), templ.Name},
                      {QStringLiteral("ProgramId"), templ.ProgramId}})
        ->execSql();
    // One translation for every rule row; each row binds its values by the column's position.
    static const QStringList columns{"TemplateId",   "DatasetName",       "PayrollFields", "HRFields",
                                     "ReferenceTableRule", "CustomScript", "IsActive",   "InPayrollKeysList",
                                     "DisplayInProc", "Rec",              "Lookup"};
    // The second join puts ", :" between the names and the text supplies the first colon, giving
    // ":TemplateId, :DatasetName" and so on. A new column therefore needs adding only to the list
    // above and to the values below.
    static const QString insertText = QStringLiteral("insert into PLRule (%1) values (:%2)")
                                          .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
    Engine::Database &database = *remove->database();
    const QList<Engine::TranslatedStatement> insert = Engine::DatabaseSql::translate(database, insertText);
    QVariantList values;
    // Holds values by reference, so it sees each row's refill. A name that is not in columns has
    // index -1 and gives an invalid value.
    const auto valueOf = [&values](const QString &name) { return values.value(columns.indexOf(name)); };
    for (const TPayrollField &field : templ.PayrollFields) {
        // Must keep the exact order of columns, since a value is found by position alone.
        // JoinHRFields makes the text that load later splits again.
        values = {templ.Id,           field.DatasetName,  field.Name,          JoinHRFields(field.HRFields),
                  field.ReferenceTableRule, field.CustomScript, field.IsActive, field.InPayrollKeysList,
                  field.DisplayInProc, int(field.Rec),    field.Lookup};
        Engine::DatabaseSql::run(database, insert, valueOf, false);
    }
    unit.commit();
}

} // namespace MapFields::TemplateStore
