// The content of an e-mail: a report of the report library printed to rich text for the one
// record the alert fired for.

#include "TEmailTables.h"

#include "MergeRestriction.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/EmailServices.h"
#include "platform/ScopedValue.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/EmailDataShare.h"
#include "shared/RtfKeywords.h"

namespace {

// Only a report whose master pipeline bears this name, in any case, can be merged.
const QString MergePipeline = QStringLiteral("Email");
constexpr qint64 RootFolder = 1;

QString mergingErrorDetail()
{
    return QStringLiteral("Report master pipeline is called \"Email\"\rPrimary key (code) of data has been included "
                          "in data definition");
}

// A report that cannot be restricted to the record is not merged: it would mail every record.
void reportMergingError(const QString &reportName, bool quiet)
{
    const QString text =
        QStringLiteral("Could not merge email entry.  You need to check that ReportBuilder template has the following:");
    // Logged even when quiet. The carriage return becomes a space so that the entry stays on one
    // line.
    EmailDataShare::AddRunLogLine(QStringLiteral("Merging Error (\"%1\"): %2 %3")
                                      .arg(reportName, text, QString(mergingErrorDetail()).replace(u'\r', u' ')));
    if (quiet)
        return;
    QVariant unused;
    TovrinCommon::DisplayDialog(6, QStringLiteral("Merging Error"), text, mergingErrorDetail(), QString(), false, unused);
}

// Whether the master pipeline holds the record at all (an empty merge otherwise).
bool holdsRecord(Engine::DataSet &master, Engine::Field &key, qint64 value)
{
    // A null key would convert to 0 and pass for record 0, hence the separate test.
    for (const QVariantList &row : master.columnValues({&key}))
        if (!row.value(0).isNull() && row.value(0).toLongLong() == value)
            return true;
    return false;
}

bool isMasterView(const ReportEngine::Report &report, const ReportEngine::DataView &view)
{
    return view.pipeline.compare(report.masterPipeline, Qt::CaseInsensitive) == 0
           && view.pipeline.compare(MergePipeline, Qt::CaseInsensitive) == 0;
}

} // namespace

// The master view narrowed to the record where its SQL allows, through a statement kept prepared
// for the next merge of the same view; when the narrowed view does not open or lacks the record,
// the views as written.
void TEmailTables::openViews(ReportEngine::Report &report, ReportEngine::DataViewRunner &views)
{
    // A copy, because report.dataViews is changed below and must be put back; view refers into
    // this copy and so outlives the removal.
    const QList<ReportEngine::DataView> written = report.dataViews;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const ReportEngine::DataView &view = written.at(i);
        if (!isMasterView(report, view))
            continue;
        // The key field belongs to the cache key, since the same SQL restricted by another field
        // is another statement.
        const QString sqlKey = view.sql + QLatin1Char('\n') + merge.keyField;
        auto narrowedSql = m_narrowedSql.find(sqlKey);
        // An empty result, for SQL that cannot be narrowed, is remembered too, so it is not worked
        // out again at each merge.
        if (narrowedSql == m_narrowedSql.end())
            narrowedSql = m_narrowedSql.emplace(sqlKey, MergeRestriction::restrictToRecord(view.sql, merge.keyField)).first;
        const QString &sql = narrowedSql->second;
        if (sql.isEmpty())
            break;
        Engine::Database *target =
            view.databaseName.isEmpty() ? m_emailDatabase : session()->databaseByName(view.databaseName);
        // A prepared query is tied to its database, so equal SQL on two databases needs two
        // entries.
        const QString cacheKey = target->name() + QLatin1Char('\n') + sql;
        try {
            std::unique_ptr<Engine::Query> &narrowed = m_mergeViews[cacheKey];
            if (!narrowed) {
                narrowed = std::make_unique<Engine::Query>();
                narrowed->setName(view.pipeline);
                narrowed->setDatabase(target);
                narrowed->setSql(sql);
                narrowed->setReadOnly(true);
                narrowed->prepare();
            }
            // The query may be left from an earlier merge; it is closed before it gets the new key
            // value.
            narrowed->close();
            narrowed->setParam(MergeRestriction::KeyParameter, merge.keyValue);
            narrowed->open();
            Engine::Field *key = narrowed->findField(merge.keyField);
            if (!key || !holdsRecord(*narrowed, *key, merge.keyValue)) {
                narrowed->close();
                break;
            }
            // The narrowed query takes the master view's place, so the runner must open only the
            // other views. The list is restored straight afterwards because mergeTemplate keeps
            // the report for later merges.
            report.dataViews.removeAt(i);
            views.open(report, m_emailDatabase);
            report.dataViews = written;
            // The report only borrows the query, which m_mergeViews owns. m_openMergeView notes
            // the loan so that closeMergeView can end it.
            report.setPipeline(view.pipeline, narrowed.get());
            m_openMergeView = narrowed.get();
            return;
        } catch (const std::exception &) {
            m_mergeViews.erase(cacheKey); // a view that no longer prepares is written anew next time
            // The error may come from views.open above, while the master view was still taken out
            // of the list.
            report.dataViews = written;
            break;
        }
    }
    views.open(report, m_emailDatabase);
}

// Takes the query out of the report before closing it, so the cached report keeps no link to it.
// The query stays in m_mergeViews for the next merge. Does nothing when the views were opened as
// written.
void TEmailTables::closeMergeView(ReportEngine::Report &report)
{
    if (!m_openMergeView)
        return;
    report.setPipeline(m_openMergeView->name(), nullptr);
    m_openMergeView->close();
    m_openMergeView = nullptr;
}

TEmailTables::PassTemplates::PassTemplates(TEmailTables &module)
    : m_module(module)
{
    // Scopes may nest, and only the outermost starts a new pass. The raised number makes
    // mergeTemplate read each template's text again once.
    if (m_module.m_passTemplateScopes++ == 0)
        ++m_module.m_pass;
}

TEmailTables::PassTemplates::~PassTemplates()
{
    // The folder answers hold for one pass only; the parsed templates stay and are checked against
    // their text later.
    if (--m_module.m_passTemplateScopes == 0)
        m_module.m_passFolders.clear();
}

// Sets merge.folderId to the folder, or to 0 for the root folder and for one without items. Within
// a pass the answer is remembered, which saves refreshing tblItem for each e-mail.
void TEmailTables::SetMergeFolder(qint64 folder)
{
    if (m_passTemplateScopes > 0)
        if (const auto known = m_passFolders.find(folder); known != m_passFolders.end()) {
            merge.folderId = known->second;
            return;
        }
    Engine::DataSet &items = dataSet(QStringLiteral("tblItem"));
    TovrinCommon::OpenOrRefresh(items);
    const bool hasItems = !items.lookup(QStringLiteral("FolderId"), {folder}, QStringLiteral("ItemId")).isEmpty();
    merge.folderId = hasItems && folder != RootFolder ? folder : 0;
    if (m_passTemplateScopes > 0)
        m_passFolders[folder] = merge.folderId;
}

// The report of that name in the merge folder; nullptr when there is none. Parsed again only
// when its stored text changed, and in a pass read once.
ReportEngine::Report *TEmailTables::mergeTemplate(const QString &reportName)
{
    MergeTemplate &known = m_mergeTemplates[QString::number(merge.folderId) + QLatin1Char('\n') + reportName.toLower()];
    const bool inPass = m_passTemplateScopes > 0;
    // Holds for a missing report too: its entry carries the pass and a null report, so the search
    // is not repeated.
    if (inPass && known.pass == m_pass)
        return known.report.get();
    const QByteArray text =
        ReportEngine::TemplateStore(session()->databaseByName(QStringLiteral("DBCommon"))).text(reportName, int(merge.folderId));
    if (text.isNull() || text != known.text || !known.report) {
        // Both are dropped before parsing, so if load throws, the entry holds neither an outdated
        // report nor its text and the next read parses again.
        known.report.reset();
        known.text = QByteArray();
        if (!text.isNull()) {
            auto report = std::make_unique<ReportEngine::Report>();
            ReportEngine::TemplateFormat::load(*report, text, reportName);
            known.report = std::move(report);
            known.text = text;
        }
    }
    // 0 stands for a read outside any pass.
    known.pass = inPass ? m_pass : 0;
    return known.report.get();
}

bool TEmailTables::MergeToText(qint64 folder, const QString &reportName, bool quiet, QString &content)
{
    return mergeReport(folder, reportName, quiet, content) == MergeOutcome::Content;
}

TEmailTables::MergeOutcome TEmailTables::mergeReport(qint64 folder, const QString &reportName, bool quiet,
                                                     QString &content)
{
    content.clear();
    // During a quiet pass no dialog may appear, whatever the caller asked for.
    quiet = quiet || m_quietPass;
    ScopedValue<bool> busy(EmailServices::instance().busy, true);
    SetMergeFolder(folder);
    ReportEngine::Report *found = mergeTemplate(reportName);
    if (!found) {
        // A quiet pass logs the missing report, since nobody sees a dialog; a caller that is
        // merely quiet gets just the outcome None.
        if (m_quietPass)
            EmailDataShare::AddRunLogLine(QLatin1Char('"') + reportName + QStringLiteral("\" report cannot be found"));
        else if (!quiet) {
            QVariant unused;
            TovrinCommon::DisplayDialog(5, QString(), QLatin1Char('"') + reportName + QStringLiteral("\" report cannot be found"),
                                        QString(), QString(), false, unused);
        }
        return MergeOutcome::None;
    }
    ReportEngine::Report &report = *found;
    if (report.dataViews.isEmpty())
        return MergeOutcome::None;
    ReportEngine::DataViewRunner views;
    openViews(report, views);
    // Declared after views and so destroyed before it, on every return and on an exception: the
    // narrowed query leaves the report while the runner still exists.
    struct ViewCloser
    {
        TEmailTables *module;
        ReportEngine::Report &report;
        ~ViewCloser() { module->closeMergeView(report); }
    } closer{this, report};
    // A master pipeline of another name gives null here and ends in the merging error below, as
    // does a missing key field.
    Engine::DataSet *master = report.masterPipeline.compare(MergePipeline, Qt::CaseInsensitive) == 0
                                  ? report.pipeline(report.masterPipeline)
                                  : nullptr;
    Engine::Field *key = master ? master->findField(merge.keyField) : nullptr;
    if (!key) {
        reportMergingError(reportName, quiet);
        return MergeOutcome::None;
    }
    // The report is reused between merges, so the criterion of the previous record must go first.
    report.criteria.clear();
    ReportEngine::SearchCriterion restriction;
    restriction.pipeline = report.masterPipeline;
    restriction.field = key->fieldName();
    restriction.op = ReportEngine::SearchOperator::Equal;
    restriction.value = QString::number(merge.keyValue);
    report.criteria << restriction;
    // openViews tested only the narrowed view; views opened as written are tested here. A missing
    // record is no template error, so nothing is reported.
    if (!holdsRecord(*master, *key, merge.keyValue))
        return MergeOutcome::None;
    const QByteArray printed = ReportEngine::ReportPrinter::printToRichText(report);
    if (printed.isEmpty())
        return MergeOutcome::None;
    content = TovrinCommonShare::RTFToPlainText(QString::fromLatin1(printed));
    // Empty means that the report was printed but left no plain text, which MergeEmailContent can
    // still store.
    return content.isEmpty() ? MergeOutcome::Empty : MergeOutcome::Content;
}

bool TEmailTables::MergeEmailContent(qint64 folder, const QString &reportName, bool quiet, bool keepEmpty,
                                     Engine::Field &target)
{
    QString content;
    const MergeOutcome outcome = mergeReport(folder, reportName, quiet, content);
    // With any other outcome the target keeps its old content and the row is not put into edit.
    // Posting is left to the caller.
    if (outcome == MergeOutcome::Content || (outcome == MergeOutcome::Empty && keepEmpty)) {
        Engine::DataSet &row = *target.dataSet();
        if (!row.isEditing())
            row.edit();
        target.setAsString(content);
    }
    // False also for an empty content that was stored because of keepEmpty.
    return outcome == MergeOutcome::Content;
}
