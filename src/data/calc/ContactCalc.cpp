/*
 * Fills a contact row's company, phone and address fields from a constant table, one
 * LookupCalcField call per entry. The entries are independent and each reads a code from the row,
 * so their order does not affect the result.
 */
#include "ContactCalc.h"

#include "CommonDataCalc.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

namespace CommonDataCalc {
namespace {

// Here source is the row's own code field and table is the cursor searched with it. Type -1 goes
// with a single "Code" key; a type of 0 or more needs "Code;Type" and a form that is not empty, or
// LookupCalcField leaves the type out.
struct ContactLookup
{
    const char *target;
    const char *source;
    const char *table;
    const char *keys;
    int type;
    const char *results;
    const char *form;
};

// The values reach AddressArrayToString in this order.
const char *const AddressParts = "Street1;Street2;Suburb;State;PostCode;Country";

// The contact's initials, birth-date parts, age and spouse fields are declared but not computed.
const ContactLookup ContactLookups[] = {
    {"@CompanyName", "CompanyCode", "FcomCompanyWork", "Code", -1, "Name", ""},
    {"@PhoneBusiness", "PhoneCode", "FcomPhoneWork", "Code;Type", 105, "PhoneMemo", "Single"},
    {"@PhoneHome", "PhoneCode", "FcomPhoneWork", "Code;Type", 106, "PhoneMemo", "Single"},
    {"@PhoneMobile", "PhoneCode", "FcomPhoneWork", "Code;Type", 107, "PhoneMemo", "Single"},
    {"@AddressBusiness", "AddressCode", "TcomAddress", "Code;Type", 100, AddressParts, "Single"},
    {"@AddressHome", "AddressCode", "TcomAddress", "Code;Type", 101, AddressParts, "Single"},
};

} // namespace

void TcomContactCalcFields(Engine::DataSet &contact)
{
    if (AppState::instance().starting)
        return;
    TovrinCommon::Guarded(QStringLiteral("CommonDataCalc.TcomContactCalcFields"), [&] {
        for (const ContactLookup &lookup : ContactLookups) {
            try {
                LookupCalcField(QLatin1String(lookup.source), QLatin1String(lookup.target),
                                QLatin1String(lookup.keys), QLatin1String(lookup.results),
                                QLatin1String(lookup.form), lookup.type, QLatin1String(lookup.table), contact);
            } catch (...) {
                // That field stays empty; the others are still computed.
            }
        }
    });
}

} // namespace CommonDataCalc
