#pragma once

#include "CodeTableRules.h"

#include "data/accruals/LeaveAccrualRules.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TtvnDBISAMTable;

namespace Engine {
class Table;
}

namespace Toolkit {
class DataSource;
class DBCheckBox;
class DBLineEdit;
class DBLookupCombo;
class DBNumberEdit;
class DBSpinEdit;
} // namespace Toolkit

// "Tables": the code lists of TableCode.DAT as a tree of categories, groups, lists and entries;
// entries are added, renamed, deleted and imported as far as each row's protection letters
// allow, and the lists with parameters show their controls.
class TFTables : public QDialog
{
    Q_OBJECT
public:
    explicit TFTables(const CodeTables::Modules &modules, QWidget *parent = nullptr);
    ~TFTables() override;

    // The window of command 505, shown modally and freed on close.
    static void Execute(QWidget *parent);
    // Makes Execute the opener of "FTables".
    static void install();

    // The navigator's buttons by their names ("First" ... "Add", "Delete", "Cancel").
    void NavigatorNavClick(const QString &button);
    void BImportClick();
    void iconViewClick();
    void iconProcessClick();
    // Focuses the node of that code; false when the tree has none.
    bool focusCode(qint64 code);
    Engine::Table &cursor() const;
    int shownList() const { return m_shownList; }

protected:
    void done(int result) override;

private:
    void buildWidgets();
    void loadTree();
    QTreeWidgetItem *itemOf(qint64 code) const;
    int levelOf(const QTreeWidgetItem *item) const;
    void TableTreeViewChange();
    void TableTreeViewExpanding(QTreeWidgetItem *item);
    void EnableDisableItems(int level);
    void ClearAllFields();
    void ShowParameters(int list);
    QString TableUserAlias(const QString &caption) const;
    void addEntry();
    qint64 insertEntry(qint64 parentCode, const QString &shortText, const QString &longText);
    void deleteEntry();
    void deleteBelow(qint64 node, const QString &name);
    bool savePending();
    void attachEvents();
    void detachEvents();

    CodeTables::Modules m_modules;
    std::unique_ptr<TtvnDBISAMTable> m_codes;
    std::unique_ptr<Engine::Table> m_descriptions;
    Toolkit::DataSource *m_source = nullptr;
    LeaveAccruals::AccrualTypePost m_accrualPost;

    QTreeWidget *m_tree = nullptr;
    QMap<QString, QToolButton *> m_buttons;
    QPushButton *m_import = nullptr;
    Toolkit::DBLineEdit *m_code = nullptr;
    Toolkit::DBLineEdit *m_name = nullptr;
    QWidget *m_parameters = nullptr;
    QList<QLabel *> m_labels; // Label3 ... Label14
    QList<Toolkit::DBLookupCombo *> m_lookups;
    QList<Toolkit::DBNumberEdit *> m_numbers;
    Toolkit::DBSpinEdit *m_spin = nullptr;
    QList<Toolkit::DBCheckBox *> m_checks;
    std::vector<std::unique_ptr<TtvnDBISAMTable>> m_lookupLists;
    QWidget *m_importPanel = nullptr;
    QLineEdit *m_file = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_process = nullptr;
    QTableWidget *m_importGrid = nullptr;

    CodeTables::NodeRights m_rights;
    int m_shownList = -1;
    int m_level = 0;
    qint64 m_insertParent = 0;
    int m_insertLevel = 0;
    bool m_inserting = false;
    bool m_importing = false;
};
