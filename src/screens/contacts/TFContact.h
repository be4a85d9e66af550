#pragma once

#include <QDialog>

class ContactEmailsPage;
class QLabel;
class QPushButton;
class QTabWidget;
class SlotPanel;
class TCommonTables;

namespace Engine {
class DataSet;
class Table;
} // namespace Engine
namespace Toolkit {
class DataGrid;
class DataSource;
class RecordNavigator;
} // namespace Toolkit

// "Contacts": the shared register of Contact.DAT, every person the organisation deals with
// (employees' personal details included, kept locked here), with two address and two phone
// slots, attachments and, when e-mail alerts are on, the contact's e-mail queue. Created on the
// first command 508, shown modally and kept after closing.
class TFContact : public QDialog
{
    Q_OBJECT
public:
    explicit TFContact(TCommonTables &common, QWidget *parent = nullptr);
    ~TFContact() override;

    static void Execute(QWidget *parent);
    // Makes Execute the opener of "FContact" and the new-contact dialog the lookups' one.
    static void install();

    void AfterScroll();
    void addContact();
    void deleteContact();
    void btnRefreshClick();
    // The names of the fields a staff contact keeps locked.
    static const QStringList &personalFields();
    bool emailsPageShown() const;
    // Whether the window may close (the unsent question may keep it open).
    bool FormCloseQuery();
    // Shows the Emails page (false when it stays, on Back) or the Master page.
    bool showPage(int page);

    Engine::Table &contacts() const { return m_contacts; }
    ContactEmailsPage *emails() const { return m_emails; }
    SlotPanel &slotPanel() const { return *m_slots; }
    QString counterText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildWidgets();
    QWidget *buildMaster();
    void FormShow();
    void FormClose();
    void EnableDisableFields(bool enabled);
    qint64 currentCode() const;

    TCommonTables &m_common;
    Engine::Table &m_contacts;
    Toolkit::DataSource *m_source = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    Toolkit::RecordNavigator *m_navigator = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_attach = nullptr;
    QTabWidget *m_pages = nullptr;
    SlotPanel *m_slots = nullptr;
    ContactEmailsPage *m_emails = nullptr;
    bool m_emailsEnabled = false;
    bool m_switchingPage = false;
    bool m_justRead = false; // the contacts were read at creation and not shown since
};
