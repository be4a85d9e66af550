/*
 * Runs checklist queries that the caller owns: each routine closes the query, binds its parameters
 * and opens it again. The two counting routines close it after reading one number, and the
 * mandatory check builds on that count to decide whether the checklist window is shown. Only
 * OpenQuestions leaves its query open, for a reader to use.
 */
#include "Checklists.h"

#include "foundation/neighbours/MainWindowServices.h"

#include "engine/Query.h"

namespace Checklists {

namespace {

void bind(Engine::Query &query, int formCode, int tabCode)
{
    // Closed first, so that the next open runs with the new codes instead of keeping the rows of
    // the previous form and tab.
    query.close();
    query.setParam(QStringLiteral("FormCode"), formCode);
    query.setParam(QStringLiteral("TabCode"), tabCode);
}

// The first column of a one-row count, the query closed again on every path.
qint64 countOf(Engine::Query &query)
{
    struct Closer
    {
        Engine::Query &query;
        ~Closer() { query.close(); }
    } closer{query};
    query.open();
    return query.isEmpty() ? 0 : query.fieldByName(QStringLiteral("RecCount"))->asInteger();
}

} // namespace

bool QuestionsExist(Engine::Query &questionCount, int formCode, int tabCode)
{
    bind(questionCount, formCode, tabCode);
    return countOf(questionCount) > 0;
}

int UnansweredMandatoryQuestions(Engine::Query &mandatoryCheck, int formCode, int tabCode, qint64 key)
{
    bind(mandatoryCheck, formCode, tabCode);
    mandatoryCheck.setParam(QStringLiteral("Key"), key);
    return int(countOf(mandatoryCheck));
}

bool MandatoryQuestionCheck(Engine::Query &mandatoryCheck, int formCode, int tabCode, qint64 key)
{
    if (UnansweredMandatoryQuestions(mandatoryCheck, formCode, tabCode, key) <= 0)
        return false;
    MainWindowServices::ShowChecklist(formCode, tabCode, key);
    return true;
}

void OpenQuestions(Engine::Query &questions, int formCode, int tabCode, qint64 key)
{
    bind(questions, formCode, tabCode);
    questions.setParam(QStringLiteral("Key"), key);
    questions.open();
}

} // namespace Checklists
