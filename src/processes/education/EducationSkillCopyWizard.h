/*
 * Declares the wizard that copies a position's education items or skills to employees or other
 * positions, and the bundle of cursors and current records it works on. The wizard asks its
 * provider for a fresh bundle at each step rather than keeping one, so it holds no cursor between
 * steps. Its own state is the source position, up to three selectors and the review form, filled
 * in step order and cleared by Initialise. The accessors let callers read the choices at any time,
 * with defaults before the pages exist.
 */
#pragma once

#include "PositionCopy.h"
#include "TFprocEducSkill.h"
#include "processes/wizard/PagedWizardType.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TFSelector;
namespace Engine {
class Table;
}
namespace Toolkit {
class DataGrid;
class DBLookupCombo;
}

// Where the position wizards read and write; any may be missing outside the program.
struct PositionCopySources
{
    // None of the pointers in this bundle is owned by it; the wizard uses them and does not delete
    // them.
    Engine::Database *database = nullptr;
    Engine::DataSet *education = nullptr;         // staff education work cursor
    Engine::DataSet *positionEducation = nullptr; // position education work cursor
    Engine::DataSet *skills = nullptr;            // staff skill work cursor
    Engine::DataSet *positionSkills = nullptr;    // position skill work cursor
    // Needed together with counters for any write; commit throws when either is null.
    Engine::Table *checkKey = nullptr;
    Engine::DataSet *counters = nullptr;
    Engine::DataSet *positions = nullptr;         // the position lookup's list
    // 0 stands for no current position, and step 1 then preselects nothing.
    qint64 currentPosition = 0;                   // the positions screen's position
    qint64 currentHolding = 0;                    // and its current position-staff row
    QString currentName;                          // that row's @comNameCombined
    // Null when no position window is found.
    Toolkit::DataGrid *heldGrid = nullptr;        // the position window's list of holders
    TFprocEducSkill::Lists lists;
};
using PositionCopySourcesProvider = std::function<PositionCopySources()>;
// The default provider: it reads the running program's tables and depends on the type only for the
// lookup lists.
PositionCopySources programPositionCopySources(PositionCopy::Kind kind);

// Wizard types 8 and 9: a position's education items or skills copied to its holders or to
// other positions; "Q" runs it behind one confirmation box.
class EducationSkillCopyWizard : public PagedWizardType
{
public:
    // An empty provider means programPositionCopySources. The kind is fixed for the wizard's life.
    EducationSkillCopyWizard(PositionCopy::Kind kind, PositionCopySourcesProvider sources = {});
    ~EducationSkillCopyWizard() override;

    static inline const QString NoPositionText = QStringLiteral("Copy To Position is not chosen");
    static inline const QString DateOrderText = QStringLiteral("Finish Date must be later than Start Date");
    static inline const QString NoRecordText = QStringLiteral("At least one record must be selected to continue");
    static inline const QString NoPositionsText = QStringLiteral("At least one position must be selected to continue");

    // The quick run prepares pages up to this number, and the process controls sit on the fifth
    // page, so the page count and the page code must change together.
    int pageCount() const override { return 5; }
    bool pageText(int page, PageText &text) const override;
    void Initialise(WizardNavigator &wizard) override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message) override;
    int processPage() const override { return 5; }
    bool ProcessChoice(WizardNavigator &wizard) override;
    void Close(WizardNavigator &wizard) override;

    PositionCopy::Kind kind() const { return m_kind; }
    bool toPositions() const;
    // Worked out from the radio buttons at each call and not stored, so it follows a change of
    // target at once.
    QString mode() const { return PositionCopy::modeOf(m_kind, toPositions()); }
    PositionCopy::Options options() const;
    PositionCopy::EducationValues educationValues() const;
    PositionCopy::SkillValues skillValues() const;
    TFprocEducSkill *reviewForm() const { return m_form.get(); }
    // Null until step 4 has been prepared, and again after Close.
    Engine::MemTable *reviewRows() const;
    TFSelector *itemSelector() const { return m_items.get(); }
    TFSelector *targetSelector() const;
    const QString &resultText() const { return m_result; }

    // The quick run's box: its lines and the auto-enter panel (none without the option); true
    // for Yes. A TFDialog captioned "Confirm" by default.
    std::function<bool(const PositionCopy::QuickText &text, QWidget *panel)> confirmQuickRun;

    // The controls, for the tests.
    Toolkit::DBLookupCombo *cboEducCopyPosition() const { return m_position; }
    QRadioButton *rbEmployee() const { return m_employee; }
    QRadioButton *rbOtherPositions() const { return m_other; }
    QCheckBox *chkNotPresent() const { return m_notPresent; }
    QCheckBox *chkHigher() const { return m_higher; }
    QCheckBox *chkAutoEnter() const { return m_autoEnter; }
    // The panel of the wizard's own type; the other one stays hidden.
    QWidget *autoEnterPanel() const;
    QDateEdit *dtStart() const { return m_start; }
    QDateEdit *dtFinish() const { return m_finish; }
    QDateEdit *dtReview() const { return m_review; }
    QRadioButton *rbItemsAll() const { return m_itemsAll; }
    QRadioButton *rbItemsNone() const { return m_itemsNone; }
    QRadioButton *rbItemsMandatory() const { return m_itemsMandatory; }
    QRadioButton *rbTargetsAll() const { return m_targetsAll; }
    QRadioButton *rbTargetsNone() const { return m_targetsNone; }

private:
    void buildPages() override;
    void buildAutoEnter(QWidget *page);
    void showCopyTo();
    void prepareOptions(WizardNavigator &wizard);
    void prepareItems(WizardNavigator &wizard);
    void prepareTargets(WizardNavigator &wizard);
    void prepareReview(WizardNavigator &wizard);
    void quickRun(WizardNavigator &wizard);
    void targetChoice(QRadioButton *box);
    // Returns the number of entries written as reported by commitItems, and throws when a needed
    // table is missing.
    int commit(const PositionCopySources &data);
    qint64 chosenPosition() const;
    PositionCopySources sources() const;

    PositionCopy::Kind m_kind;
    PositionCopySourcesProvider m_sources;
    WizardNavigator *m_wizard = nullptr;
    // Set by prepareOptions for the code "Q" and cleared by Initialise, so a later normal run does
    // not inherit it.
    bool m_quick = false;
    // The position copied from: stored when step 1 is accepted or a quick run starts, and 0 before
    // that.
    qint64 m_source = 0;
    std::unique_ptr<TFSelector> m_items;
    // Holders go into m_staff and other positions into m_positions; both may be set after a change
    // of target, so read them through targetSelector().
    std::unique_ptr<TFSelector> m_staff;
    std::unique_ptr<TFSelector> m_positions;
    // Owns the review rows, so a pointer from reviewRows() is valid only until the form is rebuilt
    // or reset.
    std::unique_ptr<TFprocEducSkill> m_form;
    QString m_result;
    // The controls from here on belong to the pages through their Qt parents. They are null until
    // buildPages has run, which is why the value methods test one of them first.
    Toolkit::DBLookupCombo *m_position = nullptr;
    QRadioButton *m_employee = nullptr, *m_other = nullptr;
    QCheckBox *m_notPresent = nullptr, *m_higher = nullptr, *m_autoEnter = nullptr;
    // The holder is the panel's home on step 1, to which the confirmation box returns it.
    QWidget *m_educPanel = nullptr, *m_skillPanel = nullptr, *m_panelHolder = nullptr;
    QDateEdit *m_start = nullptr, *m_finish = nullptr, *m_expiry = nullptr, *m_achieve = nullptr;
    Toolkit::DBLookupCombo *m_level = nullptr;
    QCheckBox *m_attended = nullptr;
    QDateEdit *m_achieved = nullptr, *m_review = nullptr;
    Toolkit::DBLookupCombo *m_method = nullptr, *m_reviewer = nullptr;
    QRadioButton *m_itemsAll = nullptr, *m_itemsNone = nullptr, *m_itemsMandatory = nullptr;
    QRadioButton *m_targetsAll = nullptr, *m_targetsNone = nullptr, *m_targetsGrid = nullptr, *m_targetsActive = nullptr;
    // Shows the warning of step 5 first, then the result text once commit has run.
    QLabel *m_resultLabel = nullptr;
};
