#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

// The three decisions of a leave entry (approved, confirmed taken, payrolled) as the employee
// screen and the leave wizards keep them: which mark may change, what a change stamps or clears,
// the status marks, which leave panels show, and the two neighbours of the same screen: the
// lost-time cost and the super flag that follows a remuneration component. No widgets: the
// screens apply the answers.
namespace LeaveMarks {

// The leave options in use (section OptionsCustom).
struct Options
{
    bool useApprove = true;
    bool hideApprove = false;
    bool useConfirm = true;
    bool hideConfirm = false;
    bool usePayroll = false;

    // Read from the options store now.
    static Options current();
};

// An entry's five marks.
struct Marks
{
    bool approvedYes = false;
    bool approvedNo = false;
    bool takenYes = false;
    bool takenNo = false;
    bool payrolled = false;

    // The current record's ApprovedYes, ApprovedNo, TakenYes, TakenNo and PayrolledFlag.
    static Marks of(const Engine::DataSet &leave);
};

// Which mark boxes may change: the approval pair, the taken pair, the payrolled box.
struct Enabling
{
    bool approval = true;
    bool taken = true;
    bool payrolled = true;
    bool operator==(const Enabling &) const = default;
};
Enabling CheckBoxesEnable(const Marks &marks, const Options &options);

// A status mark: undecided (grey, empty), no (maroon cross), yes (green tick).
enum class MarkState { Undecided = 1, No = 2, Yes = 3 };
struct StatusStates
{
    MarkState approval = MarkState::Undecided;
    MarkState taken = MarkState::Undecided;
    MarkState payrolled = MarkState::Undecided;
};
StatusStates StatusLabels(const Marks &marks, const Options &options);

// The mark boxes by their Tag.
enum Tag { ApprovedYesTag = 1, ApprovedNoTag = 2, TakenYesTag = 3, TakenNoTag = 4, PayrolledTag = 5 };
// The leave field a Tag's box shows; empty for any other Tag.
QString fieldOfTag(int tag);

// Stamps a decision (prefix "Approved" or "TakenEntered"): By (the user's linked contact, only
// when there is one), Date and Time; off clears By, Date, Time and Reason.
void StampFields(Engine::DataSet &leave, const QString &prefix, bool on);

// The payrolled stamps: marked by hand (process -1, the employee's payroll key from the staff
// work cursor when given) or unmarked (process 0, the unpayrolled stamps, the payrolled ones
// cleared).
void SetPayrolledFields(Engine::DataSet &leave, bool unmark, Engine::DataSet *staffWork);

// Asks before marking or unmarking by hand; Yes writes the flag and its stamps. False (nothing
// written) for any other answer.
bool PayrolledToggle(Engine::DataSet &leave, bool newValue, Engine::DataSet *staffWork);

// A click on the box of the Tag: the entry goes into edit (an edit that fails throws, nothing
// changed), the box's field takes the opposite of its value with the pair's other mark and the
// stamps following. False when the change was refused (the payrolled question) or the Tag is not
// a mark's.
bool CheckBoxClick(int tag, Engine::DataSet &leave, Engine::DataSet *staffWork);

// Which parts of the leave page show.
struct PanelVisibility
{
    bool approvalPanel = true;
    bool approvalMark = true;
    bool takenPanel = true;
    bool takenMark = true;
    bool payrolledPanel = false;
    bool payrolledMark = false;
    bool statusPage = true;
};
PanelVisibility LeavePanels(const Options &options);

// The cost of a leave duration for the employee found in the staff cursor: the duration in hours
// times the employee's hourly rate. A rate of 0 gives 0, with the message unless silent; an
// employee not found gives 0.
double LostTimeCost(Engine::DataSet &staff, qint64 unitCode, qint64 staffCode, bool silent, double duration);
inline const QString NoRateText = QStringLiteral(
    "Rate has not been set for employee.  Please set their rate in the remuneration screen first and try again");

// A remuneration component chosen in the lookup over the components (code list 421): with
// auto-calculated super on, the remuneration row's SuperFlag follows the chosen ComponentCode's
// ParameterLogic1 and the row is posted. The components cursor does not move. True when the
// flag changed.
bool RemComponentCloseUp(Engine::DataSet &components, Engine::DataSet &remuneration, bool selected);

} // namespace LeaveMarks
