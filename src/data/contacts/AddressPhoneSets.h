#pragma once

// The address and phone sets of owners (companies, contacts, locations, employees): the rows of
// Address.DAT and Phone.DAT that share the owner's set code, one per type. These routines work on
// the datasets they are given; the common data module hands them its own.

#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonData {

// The lines of an address as one text: the header line (trimmed) only when it is not blank, the
// street line always, "Suburb  State  PostCode", the country; every line ends with CR LF.
QString composeAddressMemo(const QString &street1, const QString &street2, const QString &suburb,
                           const QString &state, const QString &postCode, const QString &country);
// "+61 (03) 9555 1234": the country prefix and the area code each only when not empty.
QString composePhoneMemo(const QString &countryCode, const QString &areaCode, const QString &number);
// The same from the current row of an address (phone) dataset.
QString composeAddressMemo(const Engine::DataSet &address);
QString composePhoneMemo(const Engine::DataSet &phone);

// Positions the set dataset on the row (Code, Type); false when the set has no such row.
bool locateSetRow(Engine::DataSet &set, qint64 setCode, qint64 type);
// Positions on the row, first appending and posting it with ParentFlag true when it is missing.
void ensureSetRow(Engine::DataSet &set, qint64 setCode, qint64 type);

// The text of the set row of the type (memoField: "AddressMemo" or "PhoneMemo") after a refresh,
// leaving the dataset on that row; empty when either number is 0, the row is missing or the text
// is null.
QString setRowText(Engine::DataSet &set, qint64 setCode, qint64 type, const QString &memoField);

// Sets (or clears) ParentFlag of the row (Code, Type), adding the row when it is missing.
void setParentFlag(Engine::DataSet &set, qint64 setCode, qint64 type, bool flag);

// The most levels a walk up a tree takes before it stops.
inline constexpr int MaxTreeLevels = 10;

struct ApplicableSet
{
    qint64 ownerCode = -1; // the tree row whose own set row applies; -1 for a bad field name
    qint64 setCode = 0;    // that row's set code (0 when the start row is missing)
};

// Walks up the tree (a dataset over a tree table with Code, ParentCode, Level and the set field)
// from the start row while the row of the type in its set carries ParentFlag. setField is
// "AddressCode" (the set dataset holds addresses) or "PhoneCode"; any other name gives -1. The
// walk also stops after MaxTreeLevels rows and at a code met before, so that a cycle in stored
// data ends. Neither dataset's position is kept.
ApplicableSet findApplicableSet(Engine::DataSet &tree, Engine::DataSet &set, qint64 startCode, qint64 type,
                                const QString &setField);

} // namespace CommonData
