#pragma once

namespace Engine {
class DataSet;
}

namespace Posting {

class LinkPlan;
class RuleContext;

// An incident action's own compensation, medical history and leave entries, and a return-to-work
// entry's medical history entry. Each routine decides what changes (asking its Yes/No question,
// mapping the action code, appending a new entry through the record window's new-sub-record
// step) and adds it to the plan, which the caller writes as one unit with the action's post.
namespace IncidentActionLinks {

// With the action's ShowInCompFlag: its entry of FIncidentCompensationWork created or updated,
// or unlinked (Yes deletes, No clears IsAction) when the flag is clear.
void planCompensation(const RuleContext &context, Engine::DataSet &action, bool show, LinkPlan &plan);
// With ShowInHistoryFlag: the employee's entry of FMedicalHistoryWork, when the action's person is
// an employee; a linked entry of an action without the flag or without an employee is unlinked.
void planHistory(const RuleContext &context, Engine::DataSet &action, bool show, LinkPlan &plan);
// With ShowInLeaveFlag: the employee's entry of FStaffLeaveWork, only for an action code whose
// name is a leave type of which the employee has an accrual row.
void planLeave(const RuleContext &context, Engine::DataSet &action, bool show, LinkPlan &plan);

// The three in order, as one unit, for the action being posted.
void runActionHandles(const RuleContext &context, Engine::DataSet &action);
// One of them on its own (the module's public handles), as one unit.
enum class Handle { Compensation, History, Leave };
void runActionHandle(const RuleContext &context, Engine::DataSet &action, Handle handle, bool show);

// With the return-to-work row's ShowInHistoryFlag: the employee's medical history entry
// (IsRTW), created, updated or unlinked; as one unit.
void runRTWHistoryHandle(const RuleContext &context, Engine::DataSet &returnToWork, bool include);

} // namespace IncidentActionLinks

} // namespace Posting
