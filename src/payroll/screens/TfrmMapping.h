#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class TreeDropDown;
namespace Engine {
class MemTable;
}
namespace MapFields {
class TTemplate;
struct TPayrollField;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DataTreeList;
}

// "Mapping": one rule of a template. Which payroll field it reads, the HR fields it fills in
// order with the separators between them, and how values are translated: value pairs for a
// plain rule, a lookup definition for a lookup rule. OK saves the template.
class TfrmMapping : public QDialog
{
    Q_OBJECT

public:
    // The separator buttons: caption and the marker stored.
    struct Separator
    {
        const char *caption;
        const char *marker;
    };
    static const Separator separators[7];

    explicit TfrmMapping(QWidget *parent = nullptr);
    ~TfrmMapping() override;

    // Loads the HR fields, and with a template its payroll fields and the rule of the field and
    // dataset; an empty field name opens without a rule. The caller then shows the window.
    void Execute(MapFields::TTemplate *templ, const QString &fieldName, const QString &datasetName);

    MapFields::TTemplate *Template() const { return m_template; }
    // The rule being edited, or nothing.
    MapFields::TPayrollField *Rule() const;
    QString RuleText() const;

    // What the user does, as the controls call it.
    void PickPayrollNode(const QString &id);       // a node of the payroll tree ("Employee-Surname")
    void PickHRField(int hrFieldId);               // into the focused HR row
    void PickLookupField(int hrFieldId, bool result); // into the focused lookup row
    void PickLookupPayrollField(const QString &fieldName);
    void AddHRRow();
    void DeleteHRRow();
    void AddValueRow(const QString &original = {}, const QString &import = {});
    void AddLookupRow();
    void DeleteValueRow();
    void SeparatorClick(int index);
    void SetLookup(bool lookup);
    // OK: the rule and the template saved; false (the window stays, the error shown) on a failure.
    bool OkClick();

    QToolButton *btnChoosePayroll = nullptr, *btnAddHR = nullptr, *btnDeleteHR = nullptr, *btnAddValue = nullptr,
                *btnDeleteValue = nullptr, *btnOk = nullptr, *btnCancel = nullptr;
    QList<QToolButton *> separatorButtons;
    QCheckBox *chkLookup = nullptr;
    QLineEdit *edtRule = nullptr;
    QGroupBox *pnlHR = nullptr, *pnlValues = nullptr;
    Toolkit::DataGrid *grdHR = nullptr, *grdValues = nullptr, *grdLookups = nullptr;
    Toolkit::DataTreeList *tlHR = nullptr, *tlPayroll = nullptr;
    TreeDropDown *dropHR = nullptr, *dropPayroll = nullptr;
    Engine::MemTable &HRRows() const;
    Engine::MemTable &ValueRows() const;
    Engine::MemTable &LookupRows() const;
    Engine::MemTable &HRTree() const;
    Engine::MemTable &PayrollTree() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tables;
    void buildLayout();
    void loadHRTree();
    void loadPayrollTree();
    void loadRule(const QString &fieldName, const QString &datasetName);
    void createRuleFromFocusedNode();
    void fillRows();
    void rebuildRuleText();
    void updateSeparatorButtons();
    void payrollNodeChanged();
    void saveRule();
    bool lookupMode() const;
    void openHRDropDown();

    std::unique_ptr<Tables> m_tables;
    MapFields::TTemplate *m_template = nullptr;
    int m_ruleIndex = -1;
    QString m_lookupTable;
    bool m_loading = false;
    bool m_pickingForLookup = false;
};
