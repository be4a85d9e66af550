#pragma once

namespace Engine {
class DataSet;
}

namespace Posting {

class RuleContext;

// Entries that show the same event twice: a compensation entry and a medical history entry that
// an incident action shows (and a return-to-work entry's history entry), an area guideline that a
// location policy shows. Posting one side copies the shared fields to the other; deleting one side
// only unlinks the other, and the user is told which entries remain. Either is one unit with the
// post or delete: a failure fails it, and nothing of it is written.
namespace LinkedEntries {

// The field-list copies of a posted compensation, medical history, guideline or policy row.
void copyOnPost(const RuleContext &context, Engine::DataSet &posted);

// The unlinks of a row about to be deleted; the information box lists the entries left.
void unlinkOnDelete(const RuleContext &context, Engine::DataSet &deleted);

} // namespace LinkedEntries

} // namespace Posting
