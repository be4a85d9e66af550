#pragma once

#include "data/edits/PendingPosts.h"

#include <QString>
#include <functional>

namespace Engine {
class DataSet;
}
class QWidget;

// The routines of other Parts of the program that the record window calls: the pending-edit
// step, the after-scroll rule, the kinds' new, delete and save steps. The screens and rules that
// own them fill them in; an empty one does nothing (the pending-edit step then posts the kind's
// tables through the data rules, the save step agrees).
struct RecordWindowRoutines
{
    std::function<DataRules::PostOutcome(const QString &step)> TransactionProcess;
    std::function<void(Engine::DataSet *dataSet)> AllAfterScroll;
    std::function<void(Engine::DataSet &dataSet)> NewRecord;
    std::function<void(Engine::DataSet &dataSet)> DeleteRecord;
    std::function<void(Engine::DataSet &dataSet, qint64 mainCode, int tab)> NewSubRecord;
    std::function<void(Engine::DataSet &dataSet)> DeleteSubRecord;
    std::function<bool()> FSubSaveRec;
    // The e-mail functions are allowed and e-mail is active (the main window's options).
    std::function<bool()> EmailShown;
    // Checklist questions exist for the kind and tab (the second custom module).
    std::function<bool(int kind, int tab)> QuestionsExist;
    // The attachments and e-mail windows of the main and child records.
    std::function<void(const QString &key, const QString &caption)> ShowAttachments;
    // The record's dataset is the one the e-mail window reads; tab -1 for a main record.
    std::function<void(Engine::DataSet &record, const QString &prefix, const QString &caption, int kind, qint64 code,
                       int tab)>
        ShowEmail;
    // Custom.ShowChecklist: the checklist of the kind's tab for the record.
    std::function<void(int kind, int tab, qint64 code)> ShowChecklist;

    // Steps of the kinds' pages owned by the employee, incident and structure handlers.
    std::function<void(Engine::DataSet &dataSet)> AllSubAfterScroll;
    std::function<void(int which)> SynchronizeAddressPhone;
    std::function<void()> SynchronizeIssue;
    std::function<void()> SetLeavePanelHeights;
    std::function<void()> RefreshButton;
    std::function<void()> RiskMatrixClose;
    // Custom.PanelEnable of the tab filters: shows or hides a page's detail and list panels by
    // its row count. Empty: the panels show exactly while there are rows.
    std::function<void(int tab, int count, Engine::DataSet *child)> PanelEnable;
    // A lookup combo's typed text that is not in its list, by the handler the form set-up chose
    // ("NotInList", "NotInListChoice", "CompanyNotInList", "ContactNotInList"); empty: refused.
    std::function<void(const QString &handler, QWidget &combo, const QString &text, bool &accept)> NotInList;
    // Custom.OwnStaffFilter: a limited user's employee table holds his own record only.
    std::function<void(Engine::DataSet &staff, qint64 linkedContact)> OwnStaffFilter;

    static RecordWindowRoutines &instance();

    // The calls with their defaults.
    DataRules::PostOutcome transaction(const QString &step) const;
    bool saveRecord() const { return !FSubSaveRec || FSubSaveRec(); }
    bool emailShown() const { return EmailShown && EmailShown(); }
    bool questionsExist(int kind, int tab) const { return QuestionsExist && QuestionsExist(kind, tab); }
};
