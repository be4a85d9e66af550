/*
 * Rebuilds the victim texts of an incident from its employee rows. RefreshVictimNames first has
 * summarise() collect the complete texts, looking up each contact and, outside the web library,
 * its company; only then does it put the incident row in edit, write the texts and post. With no
 * usable employee rows the texts are empty, and posting them clears the old summary.
 */
#include "CustomDataShare.h"

#include "RuleSupport.h"

#include "shared/ShareState.h"

#include "engine/DataSet.h"

namespace CustomDataShare {

namespace {

// Appends a part to a summary, after the separator when the summary is not empty.
void appendPart(QString &summary, const QString &part, const QString &separator)
{
    // An empty part leaves an empty summary empty, but after "Arm" it still adds the separator,
    // giving "Arm; ".
    if (!summary.isEmpty())
        summary += separator;
    summary += part;
}

struct VictimSummary
{
    QString names;
    QString companies;
    QString bodyParts;
};

VictimSummary summarise(Engine::DataSet &incidentEmployees, Engine::DataSet &contacts, Engine::DataSet &companies,
                        bool webLibrary)
{
    const QString separator = webLibrary ? QStringLiteral(";") : QStringLiteral("; ");
    RuleSupport::requireFields(contacts, {QStringLiteral("Code"), QStringLiteral("FullName"),
                                          QStringLiteral("CompanyCode")});
    // The web library does not look up companies, so their fields are not demanded there.
    if (!webLibrary)
        RuleSupport::requireFields(companies, {QStringLiteral("Code"), QStringLiteral("Name")});
    VictimSummary summary;
    const QList<QVariantList> rows =
        RuleSupport::readRows(incidentEmployees, {QStringLiteral("ContactCode"), QStringLiteral("BodyParts")});
    for (const QVariantList &row : rows) {
        // A row without a positive contact code adds nothing, not even its body parts.
        if (!row.at(0).isValid() || row.at(0).toLongLong() <= 0)
            continue;
        const QVariantList contact =
            contacts.lookup(QStringLiteral("Code"), {row.at(0)}, QStringLiteral("FullName;CompanyCode"));
        if (!contact.isEmpty() && contact.at(0).isValid())
            appendPart(summary.names, contact.at(0).toString(), separator);
        if (webLibrary)
            continue;
        // Companies are not merged: two victims of the same company list its name twice.
        if (!contact.isEmpty() && contact.at(1).isValid()) {
            const QVariantList company = companies.lookup(QStringLiteral("Code"), {contact.at(1)}, QStringLiteral("Name"));
            if (!company.isEmpty() && company.at(0).isValid())
                appendPart(summary.companies, company.at(0).toString(), separator);
        }
        // Added even when the contact was not found, so the three lists can differ in length.
        appendPart(summary.bodyParts, row.at(1).toString(), separator);
    }
    return summary;
}

} // namespace

// The incident-employee rows are read without moving their cursor, so its position and its
// controls are untouched. A failure posts nothing: the incident row keeps what it had.
void RefreshVictimNames(Engine::DataSet &incidentEmployees, Engine::DataSet &incidents, Engine::DataSet &contacts,
                        Engine::DataSet &companies)
{
    const bool webLibrary = ShareState::instance().WebLibrary;
    const VictimSummary summary = summarise(incidentEmployees, contacts, companies, webLibrary);
    // Fetched before the edit begins, in the order the indexes below rely on.
    const QList<Engine::Field *> targets =
        webLibrary ? RuleSupport::requireFields(incidents, {QStringLiteral("Victim")})
                   : RuleSupport::requireFields(incidents, {QStringLiteral("Victim"), QStringLiteral("VictimCompany"),
                                                            QStringLiteral("VictimBodyPart")});
    const bool began = RuleSupport::beginEdit(incidents);
    try {
        targets[0]->setAsString(summary.names);
        if (!webLibrary) {
            targets[1]->setAsString(summary.companies);
            targets[2]->setAsString(summary.bodyParts);
        }
        incidents.post();
    } catch (...) {
        // Cancels only an edit begun here; one the caller had already open stays open with its
        // changes.
        if (began && incidents.isEditing())
            incidents.cancel();
        throw;
    }
}

} // namespace CustomDataShare
