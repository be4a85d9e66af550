#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TtvnDBISAMTable;

namespace Engine {
class Database;
}

namespace Toolkit {
class DataGrid;
class DataSource;
class DBCheckBox;
class DBLineEdit;
} // namespace Toolkit

// "Checklist Question Setup": the questions of each record kind's tab, picked in a tree of the
// kinds and their tabs, added, deleted and put in order.
class TFQuestionSetup : public QDialog
{
    Q_OBJECT
public:
    // custom: the product database that holds QuestionSetup.DAT.
    explicit TFQuestionSetup(Engine::Database *custom, QWidget *parent = nullptr);
    ~TFQuestionSetup() override;

    // Command 580: the window shown modally and freed on close.
    static void Execute(QWidget *parent);
    // Makes Execute the opener of "FQuestionSetup".
    static void install();

    void TabsTreeViewChangeNode();
    void btnNewClick();
    void btnDelClick();
    void btnUpClick() { SwapSort(-1); }
    void btnDownClick() { SwapSort(1); }
    void dbgQuestionsChangeNode();
    void UpdateCounter();
    // Exchanges the Sort of the focused question with the one above (-1) or below (1).
    void SwapSort(int direction);
    // Focuses the tree's node of the form and tab; false when there is none.
    bool focusNode(int formCode, int tabCode);

    QTreeWidget *tree() const { return m_tree; }
    TtvnDBISAMTable &table() const { return *m_table; }
    QString counterText() const;
    QString questionCaption() const;
    QWidget *control(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildWidgets();
    void AddTreeNode();
    void bindFieldRules();
    void savePending();

    std::unique_ptr<TtvnDBISAMTable> m_table;
    Toolkit::DataSource *m_source = nullptr;
    QTreeWidget *m_tree = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_questionCaption = nullptr;
    Toolkit::DBLineEdit *m_question = nullptr;
    Toolkit::DBCheckBox *m_yesNo = nullptr;
    Toolkit::DBCheckBox *m_single = nullptr;
    Toolkit::DBCheckBox *m_mandatory = nullptr;
    int m_formCode = 0;
    int m_tabCode = 0;
    int m_lastSort = 0;
    bool m_mayChange = false;
};
