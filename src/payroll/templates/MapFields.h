#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

class TDBFunctions;
namespace Engine {
class DataSet;
}

// A payroll template in memory: which payroll field of which dataset feeds which HR fields, and
// how. Collections hold their own copies of the items they are given.
namespace MapFields {

struct TMapField
{
    qint32 Id = 0;       // HR field: the field dictionary's Id
    QString Description; // HR field: UserAlias; payroll field: its description
    QString Name;        // HR field: FieldName; payroll field: the rule's payroll field names
};

struct THRField : TMapField
{
    QString Separator; // braced token put before the next HR field's value; empty for the last
    QString TableName; // the HR table file, "Staff.DAT"
};

// The unit's own collection: owned copies, indexes outside the list answer nothing.
template<typename Item>
class TCollection
{
public:
    virtual ~TCollection() = default;

    int Count() const { return int(m_items.size()); }
    Item *Items(int index) { return valid(index) ? &m_items[size_t(index)] : nullptr; }
    const Item *Items(int index) const { return valid(index) ? &m_items[size_t(index)] : nullptr; }
    void Delete(int index)
    {
        if (valid(index))
            m_items.erase(m_items.begin() + index);
    }
    // The first item named exactly so.
    void DeleteByName(const QString &name)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it->Name == name) {
                m_items.erase(it);
                return;
            }
        }
    }
    virtual void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    void append(const Item &item) { m_items.push_back(item); }

private:
    bool valid(int index) const { return index >= 0 && index < Count(); }
    std::vector<Item> m_items;
};

template<typename Item>
const Item *GetCollectionItem(const TCollection<Item> &collection, int index)
{
    return collection.Items(index);
}

class THRFields : public TCollection<THRField>
{
public:
    void AddHRField(const THRField &field) { append(field); }
};

struct TPayrollField : TMapField
{
    THRFields HRFields;
    QString ReferenceTableRule;
    QString CustomScript;
    bool IsActive = false;
    bool InPayrollKeysList = false;
    QString CategoryName;
    bool DisplayInProc = false;
    QString DatasetName;
    quint16 Rec = 0;
    bool ReadOnly = false;
    bool Sorted = false;
    bool IsEmployeeSub = false;
    qint32 DisplayOrder = 0;
    qint32 TableCode = 0;
    bool AddNew = false;
    bool Lookup = false;

    // "Surname --> First Name{SPACE}Last Name": each HR field's description and its separator.
    QString GetMappingText() const;
};

class TPayrollFields : public TCollection<TPayrollField>
{
public:
    void AddPayrollField(const TPayrollField &field) { append(field); }
    // The first field named so in any case, of exactly that dataset.
    const TPayrollField *FindField(const QString &name, const QString &datasetName) const;
    TPayrollField *FindField(const QString &name, const QString &datasetName)
    {
        return Items(IndexOfField(name, datasetName));
    }
    // Its position, -1 when there is none.
    int IndexOfField(const QString &name, const QString &datasetName) const;
};

// Declared for payroll data categories; nothing fills it.
class TPayrollDataCollection : public TCollection<TMapField>
{
};

// The text "54" or "52{SPACE}53" of PLRule.HRFields as HR fields (ids and separators only), and
// back. A malformed text is a ConversionError; `where` names what it belongs to.
QList<THRField> SplitHRFields(const QString &text, const QString &where);
QString JoinHRFields(const THRFields &fields);

class TTemplate
{
public:
    // Where Load finds the field dictionary and the address- and phone-type lists; unset, the
    // payroll-link module's dictionary and the common module's type lists.
    struct Lookups
    {
        Engine::DataSet *fieldDictionary = nullptr;
        Engine::DataSet *addressTypes = nullptr;
        Engine::DataSet *phoneTypes = nullptr;
    };

    QString Id;
    QString Name; // empty: no such template
    TPayrollFields PayrollFields;
    QString ProgramId;
    TDBFunctions *DBFunctions = nullptr; // not owned
    QString AddressTypes;                // ';' list of the address types the payroll owns
    QString PhoneTypes;
    Lookups lookups;

    // Replaces the content with the stored template `id`; an unknown id leaves it empty.
    void Load(const QString &id);
    // Replaces the stored template's rule rows in one transaction; on a failure nothing changes
    // and the error is raised again.
    void Save();

private:
    Lookups resolvedLookups() const;
};

} // namespace MapFields
