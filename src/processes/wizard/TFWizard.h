#pragma once

#include "WizardNavigator.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
namespace Engine {
class Query;
}

// The wizard shell "Wizards": the choice list of the wizards the user may run, the step title
// and description, the chosen type's pages and Previous, Next and Exit. It shows what its
// WizardNavigator says and hands it the user's actions; a new shell is made for every opening.
class TFWizard : public QDialog
{
    Q_OBJECT
public:
    // work: the custom data module's work query, reset when the shell closes.
    explicit TFWizard(QWidget *parent = nullptr, Engine::Query *work = nullptr);
    ~TFWizard() override;

    WizardNavigator &navigator() { return m_navigator; }

    void Execute(int type, const QString &data, bool fromMain, const QString &action);
    bool AllowTabChange(int index);
    bool ShowWizard() const { return m_navigator.showWizard(); }

    // The controls, for the types and the tests.
    QComboBox *cbWizardChoice() const { return m_choice; }
    QStackedWidget *pages() const { return m_pages; }
    QPushButton *BtnBack() const { return m_back; }
    QPushButton *BtnNext() const { return m_next; }
    QPushButton *btnExit() const { return m_exit; }

    // The OnClick of every type's Process button.
    void ProcessChoice();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void FormCreate();
    void cbWizardChoiceCloseUp(int line);
    void btnExitClick();
    void showState();
    void showChoices();
    void lendPages();
    void takePagesBack();

    WizardNavigator m_navigator;
    QLabel *m_title = nullptr;
    QLabel *m_pageTitle = nullptr;
    QLabel *m_pageDescription = nullptr;
    QComboBox *m_choice = nullptr;
    QLabel *m_pageCaption = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_exit = nullptr;
    WizardType *m_shownType = nullptr;
    QList<QWidget *> m_blankPages; // pages a type has no widget for
    QStringList m_shownChoices;
    bool m_closed = false;
    bool m_showing = false;
};
