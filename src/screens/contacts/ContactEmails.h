#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace Engine {
class DataSet;
class Table;
} // namespace Engine
namespace Toolkit {
class DataGrid;
class DataSource;
class DBCheckBox;
class RecordNavigator;
} // namespace Toolkit

// The contacts window's page "Emails": the current contact's queue of e-mail entries (the e-mail
// module's display cursor of EmailHistory) in a chosen period, with hand-written entries,
// cancelling, re-merging and, in manual mode, sending.
class ContactEmailsPage : public QWidget
{
    Q_OBJECT
public:
    // The answers of the unsent-entry question; None when nothing was pending.
    enum class Answer { None, Yes, No, Back };

    // history: the display cursor; contacts: the contact table the window shows.
    ContactEmailsPage(Engine::Table &history, Engine::DataSet &contacts, QWidget *parent = nullptr);
    ~ContactEmailsPage() override;

    // The seventeen periods of the period box, item n being period n.
    static const QStringList &periodItems();

    // The contact changed: the entries of its code (-1 with no contacts).
    void showContact(qint64 contactCode);
    // The period box closed on a choice (0-based item).
    void dbDatePeriodCloseUp(int item);
    int period() const;
    void ShowEmailDetails();
    void EmailAfterScroll();
    // A pending entry: saved outside manual mode; in manual mode the question.
    Answer CheckEmailSent();
    void addEntry();
    void deleteEntry();
    void cbCancelledClick(bool ticked);
    void btnSendClick();
    void btnRemergeClick();
    // Back to the unsent question raised by a contact change: the window has moved on, so the
    // entry is saved unsent rather than left in editing under another contact's list.
    void contactChanging();
    void setSendVisible(bool visible);
    // Entry colours: cancelled red, replaced blue, sent green, otherwise none.
    static QColor entryColour(bool cancelled, bool overridden, bool sent);
    int entryCount() const;
    Engine::Table &history() const { return m_history; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    void fillGrid();
    void applyPeriod();
    void updateCounter();
    bool appending() const;
    Engine::DataSet *alertEmails() const;
    Engine::DataSet *alertDefinitions() const;

    Engine::Table &m_history;
    Engine::DataSet &m_contacts;
    Toolkit::DataSource *m_source = nullptr;
    QComboBox *m_period = nullptr;
    QLabel *m_counter = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    Toolkit::RecordNavigator *m_navigator = nullptr;
    QWidget *m_details = nullptr;
    QWidget *m_legend = nullptr;
    QLabel *m_fullName = nullptr;
    QLabel *m_tries = nullptr;
    QLabel *m_cancelledWhen = nullptr;
    Toolkit::DBCheckBox *m_cancelled = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_remerge = nullptr;
    std::function<void(Engine::DataSet &)> m_ownAfterPost;
    qint64 m_contact = -1;
    bool m_appending = false;
};
