#pragma once

namespace Engine {
class DataSet;
}

namespace Posting {

class RuleContext;

// An area guideline published as a policy of the area's location (its ShowInPolicyFlag).
namespace AreaPolicyLinks {

// Ticked: the guideline's policy (made for the area's location when it has none) gets the
// guideline's fields and IsGuideline, and its code goes into the guideline's PolicyCode.
// Unticked: a linked policy is deleted or, answered No, loses its guideline mark; the guideline's
// PolicyCode is cleared either way. The policy's writes are one unit; a failure is reported, puts
// the guideline's PolicyCode back and raises the silent abort.
void AreaPolicyHandle(const RuleContext &context, Engine::DataSet &guideline, bool ticked);

} // namespace AreaPolicyLinks

} // namespace Posting
