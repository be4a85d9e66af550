#pragma once

// The checklists of a record: questions set up per form and tab, answered per record key. The
// routines run the module's checklist queries with their FormCode, TabCode and Key bound.

#include <QtGlobal>

namespace Engine {
class Query;
}

namespace Checklists {

// Whether the form's tab has any question; the count query is closed again.
bool QuestionsExist(Engine::Query &questionCount, int formCode, int tabCode);

// The number of mandatory questions of the form's tab that the record has answered neither Yes
// nor No; the query is closed again.
int UnansweredMandatoryQuestions(Engine::Query &mandatoryCheck, int formCode, int tabCode, qint64 key);

// When a mandatory question of the record is unanswered, opens the record's checklist so that the
// user answers it. Returns whether it was opened.
bool MandatoryQuestionCheck(Engine::Query &mandatoryCheck, int formCode, int tabCode, qint64 key);

// Reopens the questions query (every question of the form's tab with the record's answer), which
// the checklist window reads.
void OpenQuestions(Engine::Query &questions, int formCode, int tabCode, qint64 key);

} // namespace Checklists
