#pragma once

#include "engine/DataSet.h"

#include <QtGlobal>

class TCustomTables;

namespace Posting {

class RuleContext;

// The area rules: the two contact slots and the contact a child takes from its parent, the
// location an area stands at with the policies it shows as guidelines, and the web visibility of
// new guidelines and policies.
namespace AreaRules {

// The area lookup's own record filter set aside while a rule walks or writes its rows, and put
// back afterwards, with filtering on when there was one.
class FilterCallbackAside
{
public:
    explicit FilterCallbackAside(Engine::DataSet &dataSet);
    ~FilterCallbackAside();
    FilterCallbackAside(const FilterCallbackAside &) = delete;
    FilterCallbackAside &operator=(const FilterCallbackAside &) = delete;

private:
    Engine::DataSet &m_dataSet;
    Engine::DataSet::FilterEvent m_callback;
};

// OnValidate of SetContactType1/2: a type already in the other slot is refused without a message.
void contactTypeValidate(Engine::Field &changed);

// Passes the contact down every branch of areas that take the contact of the type from their
// parent (their row of the type has ParentFlag set); stops at an area with its own contact. The
// area lookup's own record filter is set aside meanwhile. A stored cycle ends.
void AreaContactChildren(const RuleContext &context, qint64 areaCode, qint64 contactType, qint64 contactCode);

// OnChange of an area's LocationCode (the area row is the field's row): the policies that the
// area's guidelines show move to the new location, as one unit.
void locationPoliciesFollow(const RuleContext &context, Engine::Field &locationCode);

// TAreaLocationCodeChange, unless a new area is being made: the area's location descriptions
// follow its location, and so do the policies it shows.
void TAreaLocationCodeChange(TCustomTables &module, Engine::Field &locationCode);

// A new guideline ("areaGuid") or policy ("strucPol"): webVisible and webVisibleToAll from the
// options when the first option is on.
void webVisibilityDefaults(Engine::DataSet &row, const char *optionStem);

// BeforeOpen of the area lookup: its fields are those of the file's columns, none required, with a
// calculated Status text of 10.
void lookupFields(Engine::DataSet &lookup);

} // namespace AreaRules

} // namespace Posting
