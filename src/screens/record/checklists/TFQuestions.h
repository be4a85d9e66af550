#pragma once

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStandardItemModel;
class TCustomTables1;

namespace Engine {
class DataSet;
}

// One question shown in the checklist window, with the controls of its panel.
struct TQuestionPanel
{
    qint64 AnswerCode = 0; // the answer row's Code, 0 before one is written
    qint64 QuestionCode = 0;
    bool Mandatory = false;
    QLabel *AsteriskLabel = nullptr;
    QCheckBox *YesBox = nullptr;
    QCheckBox *NoBox = nullptr;
    QComboBox *AnsweredByLookup = nullptr;
    QLabel *WhenLabel = nullptr;
    QDateTime AnswerTime;
    QLineEdit *NotesEdit = nullptr;
    bool Changed = false;
};

// The checklist of one record: the questions set up for its kind and tab, one panel each with Yes
// and No boxes, who answered, when, and notes. The answers are saved when the window closes; it
// does not close while a mandatory question is unanswered.
class TFQuestions : public QDialog
{
    Q_OBJECT
public:
    // The height of one question's panel.
    static constexpr int PanelHeight = 60;

    // contacts: the people an answer can be checked by (Code, FullName).
    TFQuestions(TCustomTables1 &questions, Engine::DataSet *contacts, QWidget *parent = nullptr);
    ~TFQuestions() override;

    void LoadQuestions(int formCode, int tabCode, qint64 key);
    void QuestionPanelAdd(Engine::DataSet &row, int number);
    void AnswerStamp(TQuestionPanel &panel, bool ticked);
    void QuestionChanged(TQuestionPanel &panel);
    void cbYesClick(int number, bool yesBox);
    // True when the window may close; writes the changed answers then.
    bool FormCloseQuery();

    const QList<TQuestionPanel> &panels() const { return m_panels; }
    TQuestionPanel &panel(int number) { return m_panels[number]; }
    bool mayChange() const { return m_mayChange; }

    // Custom.ShowChecklist: the window of the kind's tab for the record, its caption, shown modally.
    static void ShowChecklist(int kind, int tab, qint64 code);
    // The caption of that checklist.
    static QString checklistCaption(int kind, int tab);

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void buildTemplate();
    QWidget *cloneInto(QWidget *panel, const char *name, int number);
    void writeAnswers();

    TCustomTables1 &m_questions;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_template = nullptr;
    QHash<QString, QWidget *> m_templateControls; // the template's controls by name
    QStandardItemModel *m_contacts = nullptr;
    QList<TQuestionPanel> m_panels;
    qint64 m_key = 0;
    bool m_loading = false;
    bool m_mayChange = false;
    bool m_closing = false;
};
