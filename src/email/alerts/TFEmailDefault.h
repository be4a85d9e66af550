#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;
namespace Engine {
class DataSet;
class MemTable;
class Table;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DataTreeList;
class DBCheckBox;
class DBComboBox;
class DBLineEdit;
class DBSpinEdit;
class DBTimeEdit;
}

// "Email Alert Definition": the standard alert tree with the user's alert definitions under
// their groups; for the chosen alert its name, trigger, merge template and recipients, written
// through to EmailDefault whenever the alert is left, added after or the screen closes.
//
// The working list keeps each definition's EmailDefault code in Code; the tree runs on a key of
// its own (nodes their code, definitions the negated code), so that no definition code can meet
// a node's.
class TFEmailDefault : public QDialog
{
    Q_OBJECT
public:
    // What the screen reads and writes: the definitions, the e-mails (counted before a delete),
    // the field dictionary, the table list, the report items and the contacts work cursor.
    struct Links
    {
        Engine::DataSet *definitions = nullptr;
        Engine::DataSet *emails = nullptr;
        Engine::DataSet *fieldDefs = nullptr;
        Engine::DataSet *tableDefs = nullptr;
        Engine::DataSet *reportItems = nullptr;
        Engine::Table *contacts = nullptr;
        std::function<void(qint64 folder)> setMergeFolder;
    };

    explicit TFEmailDefault(const Links &links, QWidget *parent = nullptr);
    ~TFEmailDefault() override;

    // The opener "FEmailDefault" on the program's modules.
    static void install();

    enum Recipients { To = 0, CC = 1, BCC = 2 };

    Engine::MemTable &optionList() const { return *m_optionList; }
    Engine::MemTable &contactList() const { return *m_contactList; }
    QListWidget *recipientList(Recipients which) const { return m_lists[which]; }
    Toolkit::DataGrid *contactGrid() const { return m_contactGrid; }

    // Moves to the working row of the tree key (a node's code, or minus a definition's code).
    bool gotoNode(qint64 treeKey);

    void SetOptions();
    void SetAutoAlertActive();
    bool CheckEntries();
    void LoadTemplateChoices(qint64 folder);
    void AddClick();
    void btnDeleteClick();
    // The six arrow buttons: 1, 3, 5 place into To, CC, BCC; 2, 4, 6 take out of them.
    void btnEmailToClick(int tag);
    void tbFieldsClick();
    void cbOnAllChgClick();
    // The change fields chosen for the alert shown (a "," list or "*** All Fields").
    const QString &chosenFields() const { return m_chosenFields; }

    // For the scripted field choice: the aliases picked in "Select Fields", or nothing for Cancel.
    std::function<std::optional<QStringList>(const QStringList &aliases, const QStringList &selected)> chooseFields;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    QWidget *buildSettings();
    QWidget *buildWhoTo();
    void LoadDefinitions();
    void LoadContacts();
    bool FormCloseQuery();
    void FormClose();
    void hookList();
    void beforePost();
    void beforeDelete();
    void beforeScroll();
    void fillDateFields();
    void restoreRecipients();
    void restoreChangeFields();
    void showTriggerPanel();
    void place(Recipients which);
    void takeOut(Recipients which, QListWidgetItem *item);
    void putRowIntoEdit();
    QStringList tableColumns() const;
    QString text(const char *field) const;
    int level() const;
    bool isAlert() const { return level() == 3; }

    Links m_links;
    std::unique_ptr<Engine::MemTable> m_optionList;
    std::unique_ptr<Engine::MemTable> m_contactList;
    Toolkit::DataSource *m_optionSource = nullptr;
    Toolkit::DataSource *m_contactSource = nullptr;
    bool m_loading = false;
    bool m_closed = false;
    QString m_chosenFields;
    QString m_savedFieldsBox; // All? keeps what it replaced
    QString m_savedFields;
    qint64 m_nextNewKey = -1000000000; // tree keys of alerts not yet written

    Toolkit::DataTreeList *m_tree = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    QStackedWidget *m_right = nullptr;
    Toolkit::DBLineEdit *m_name = nullptr;
    Toolkit::DBLineEdit *m_description = nullptr;
    Toolkit::DBCheckBox *m_enabled = nullptr;
    Toolkit::DBComboBox *m_trigger = nullptr;
    Toolkit::DBComboBox *m_template = nullptr;
    QStackedWidget *m_triggerPanels = nullptr;
    Toolkit::DBCheckBox *m_auto = nullptr;
    Toolkit::DBSpinEdit *m_number = nullptr;
    Toolkit::DBComboBox *m_unit = nullptr;
    Toolkit::DBTimeEdit *m_time = nullptr;
    Toolkit::DBComboBox *m_triggerOn = nullptr;
    Toolkit::DBCheckBox *m_recur = nullptr;
    Toolkit::DBCheckBox *m_new = nullptr;
    Toolkit::DBCheckBox *m_deleted = nullptr;
    Toolkit::DBCheckBox *m_change = nullptr;
    QCheckBox *m_all = nullptr;
    QToolButton *m_chooseFields = nullptr;
    QLineEdit *m_fields = nullptr;
    Toolkit::DataGrid *m_contactGrid = nullptr;
    QListWidget *m_lists[3] = {};
    QStringList m_dateFields; // field names of the alert's table's dates
};
