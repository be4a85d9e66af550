#pragma once

#include "EducationBulk.h"

#include "engine/MemTable.h"
#include "engine/Query.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class TFNotesDialog;
namespace Toolkit {
class DataGrid;
class DataSource;
}

// The review form of the education wizards: the review rows and the modify rows, the criteria
// query, their grids (which the wizards' steps borrow) and the notes window. Never shown itself;
// made anew each time a review step is rebuilt.
class TFprocEducSkill
{
public:
    // The lists the name columns look up and the contacts whose company a facilitator brings.
    struct Lists
    {
        EducationBulk::LookupResolver resolve;
        Engine::DataSet *contacts = nullptr;
    };

    TFprocEducSkill();
    explicit TFprocEducSkill(Lists lists);
    ~TFprocEducSkill();
    TFprocEducSkill(const TFprocEducSkill &) = delete;
    TFprocEducSkill &operator=(const TFprocEducSkill &) = delete;

    // "E" education rows for employees, "EM" bulk modify, "ED" bulk delete; "PE" education
    // rows for positions, "S" and "PS" skill rows for employees and for positions.
    void SetupMode(const QString &mode);
    const QString &mode() const { return m_mode; }

    Engine::MemTable &memEducItemPick() { return m_items; }
    Engine::MemTable &memEducBulkModify() { return m_modify; }
    Engine::MemTable &memSkillItemPick() { return m_skills; }
    Toolkit::DataGrid *gridSkillItemPick();
    Engine::Query &qryEducation() { return m_query; }
    Toolkit::DataGrid *gridEducItemPick();
    Toolkit::DataGrid *gridEducBulkModify();
    Toolkit::DataGrid *gridEducApprovals();
    TFNotesDialog *notesDialog() const { return m_notes.get(); }

    // "Yes" or "No" toggled in a row (0-based) of the approval grid: the pair and the stamp
    // follow; ignored while busy.
    void toggleApproval(int row, const QString &field, bool on);

    // The modify grid shows "Modify?", the employee and, for each field ticked as an entry
    // value, its old value (read-only) beside the new one.
    void showModifyColumns(const QString &valueFlags);

    // The notes column's button: the notes window over the grid's row, modal; a pending edit
    // of the review rows is posted afterwards. Nothing on an empty grid.
    void openNotes(Toolkit::DataGrid *grid, const QString &field);
    // How the notes window is shown (exec by default; the tests answer at once).
    std::function<void(TFNotesDialog &)> showNotes;

    // Set while a list is built or an approval toggle is handled.
    bool busy = false;

private:
    Toolkit::DataGrid *makeGrid(Engine::MemTable &table, const char *name);
    void setupSkills();

    Lists m_lists;
    QString m_mode;
    Engine::MemTable m_items;
    Engine::MemTable m_modify;
    Engine::MemTable m_skills;
    Engine::Query m_query;
    QPointer<Toolkit::DataGrid> m_itemGrid;
    QPointer<Toolkit::DataGrid> m_modifyGrid;
    QPointer<Toolkit::DataGrid> m_approvalGrid;
    QPointer<Toolkit::DataGrid> m_skillGrid;
    std::unique_ptr<TFNotesDialog> m_notes;
};
