#pragma once

#include "HaldrowGateway.h"

class TDBFunctions;
namespace Engine {
class DataSet;
}
namespace MapFields {
class TTemplate;
}

// What an employee's staff row sends to Haldrow.
namespace HaldrowValues {

// The home address (type 101, only with an address memo) and home phone (type 106) of the
// staff row's contact, read through the database helper; null where there is none.
struct HomeContact
{
    QVariant street1, street2, suburb, state, postcode, telephone;
};
HomeContact homeContact(const TDBFunctions &db, const QVariant &contactCode);

// The postcode as sent: the text when it is all digits (so "0800" keeps its zero), else null.
QVariant postcode(const QString &text);

// The values of a creation and of an update. The update leaves to Haldrow ("~") what the
// template keeps from HR; without a template nothing is kept.
Haldrow::Employee createValues(const Engine::DataSet &staff, const HomeContact &home, const QString &user);
Haldrow::Employee updateValues(const Engine::DataSet &staff, const HomeContact &home, const QString &user,
                               const MapFields::TTemplate *payrollTemplate);

// "~" when the value already is, or when the template's "Employee" field of that name (case
// ignored) is inactive or read-only; else the value.
QVariant FieldValueOrKeep(const MapFields::TTemplate *payrollTemplate, const QString &payrollField,
                          const QVariant &value);

} // namespace HaldrowValues
