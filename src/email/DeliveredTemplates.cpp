/*
 * Lists the delivered templates and copies them from the program's resources into the report
 * library. Load parses each text into a fresh report before saving it, so a text that does not
 * load is not stored. The items are saved one after another: an error raised at one comes after
 * those before it were saved.
 */
#include "DeliveredTemplates.h"

#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"

#include <QFile>

namespace DeliveredTemplates {

namespace {

constexpr int LeaveFolder = 162;
constexpr int PrescriptionFolder = 124;
constexpr int ReturnToWorkFolder = 185;

} // namespace

const QList<Item> &items()
{
    // Built on the first call and kept. Name and folder identify the stored template, so changing
    // either here makes Load add another template beside the old one.
    static const QList<Item> delivered = {
        {LeaveFolder, "Leave Request", ":/email/templates/LeaveRequest.json"},
        {LeaveFolder, "Leave Taken", ":/email/templates/LeaveTaken.json"},
        {LeaveFolder, "Leave Approved", ":/email/templates/LeaveApproved.json"},
        {LeaveFolder, "Leave Rejected", ":/email/templates/LeaveRejected.json"},
        {PrescriptionFolder, "Expiring", ":/email/templates/Expiring.json"},
        {ReturnToWorkFolder, "Action Begins", ":/email/templates/ActionBegins.json"},
    };
    return delivered;
}

QByteArray text(const Item &item)
{
    QFile file(QLatin1String(item.resource));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportEngine::ReportError(QStringLiteral("The delivered template \"%1\" is missing").arg(QLatin1String(item.name)));
    return file.readAll();
}

void Load(Engine::Database *reportLibrary)
{
    const ReportEngine::TemplateStore store(reportLibrary);
    for (const Item &item : items()) {
        ReportEngine::Report report;
        ReportEngine::TemplateFormat::load(report, text(item), QLatin1String(item.name));
        store.save(report, QLatin1String(item.name), item.folder);
    }
}

} // namespace DeliveredTemplates
