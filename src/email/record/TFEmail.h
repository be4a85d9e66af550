#pragma once

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class TEmailTables;
class TFEmailChoice;
namespace Engine {
class DataSet;
class MemTable;
class Table;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBRichEdit;
class DBTimeEdit;
class EmailSendDialog;
}

// The e-mail of one alert for one record: the alert is chosen first; an existing e-mail is shown
// with its recipients for resending, otherwise it is made at once from the alert's template and
// recipient lines. The recipients are worked on in memory and reach EmailHistory only on Send.
class TFEmail : public QDialog
{
    Q_OBJECT
public:
    explicit TFEmail(TEmailTables &module, QWidget *parent = nullptr);
    ~TFEmail() override;

    // The opener "FEmail" and the e-mail services' EmailWindowExecute: one window between the two.
    static void install();
    static TFEmail *pending();

    // Chooses the alert and opens or makes its e-mail; true when the window is to be shown.
    bool Execute(const QString &caption, const QString &emailGroup, Engine::DataSet *record, qint64 recordKey);

    void ChooseGroup(qint64 alertCode);
    void btnRefreshClick();
    void cbTemplateCloseUp(const QString &chosen);
    void cbQueueClick();
    void DatePickerExit();
    void CopyEmailToHistory(bool queued);
    void AssignEmail(const QString &sendType); // the contact grid's current contact
    void RemoveFromHistory();                  // the recipient grid's current entry
    void btnEmailDeleteClick();
    int DeleteEmail(bool ask);
    void btnSendClick();
    bool CopyMemToHistory();
    struct SynopsisItem;
    void showPicker(bool shown);
    // The editor dialog "Edit Rich Text" over the content, and the print "Email Contents".
    void editContent();
    void printContent();

    Engine::MemTable &recipients() const { return *m_recipients; }
    Toolkit::DataGrid *contactGrid() const { return m_contactGrid; }
    Toolkit::DataGrid *recipientGrid() const { return m_recipientGrid; }
    Toolkit::DBRichEdit *contentEdit() const { return m_content; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *alertLabel() const { return m_alertLabel; }
    QStringList templateChoices() const;
    qint64 chosenAlert() const { return m_chosenAlert; }
    bool sendDone() const { return m_sendDone; }

    // Run the modal dialogs (scripted runs answer them): the choice answers QDialog::Accepted or
    // Rejected, the synopsis one of EmailSendDialog's results; the editor true for OK.
    std::function<int(TFEmailChoice &)> runChoice;
    std::function<int(Toolkit::EmailSendDialog &)> runSynopsis;
    std::function<bool(QDialog &)> runEditor;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QWidget *buildPicker();
    void defineRecipients();
    bool chooseAlert(TFEmailChoice &choice);
    bool takeEmailRow();
    void CopyHistoryToMem(qint64 emailCode);
    void createEmail();
    void CallEmailContent(qint64 folder, const QString &templateName);
    bool remerge(const QString &templateName, const char *missingWhy);
    void LoadTemplateChoices(qint64 folder);
    bool locateDefinition(qint64 code);
    void editEmail();
    void updateStatus();
    void CheckCanDelete(qint64 emailCode, int &historical, int &open);
    bool FormCloseQuery();
    void FormClose();
    bool writeHistory(Toolkit::EmailSendDialog &synopsis);
    QString missingContact(const QList<SynopsisItem> &items);
    QString storedStatus(qint64 code) const;
    int storedEmailCount() const;
    void sendNow();
    bool emailEditing() const;
    qint64 emailCode() const;

    TEmailTables &m_module;
    Engine::DataSet &m_email;
    Engine::DataSet &m_definitions;
    Engine::Table &m_history;
    Engine::DataSet &m_contacts;
    std::unique_ptr<Engine::MemTable> m_recipients;
    // Each recipient row read from an entry, as it was read, by the row's Code: what the window
    // changed is what differs from it.
    QHash<qint64, QList<QVariant>> m_readEntries;
    Toolkit::DataSource *m_emailSource = nullptr;
    Toolkit::DataSource *m_recipientSource = nullptr;
    Toolkit::DataSource *m_contactSource = nullptr;

    Engine::DataSet *m_record = nullptr;
    qint64 m_recordKey = 0;
    QString m_emailGroup;
    qint64 m_chosenAlert = -1;
    qint64 m_folder = 0;
    bool m_newEmail = false;
    bool m_suspended = false;
    bool m_sendDone = false;
    bool m_emailGone = false;
    bool m_closed = false;

    QPushButton *m_send = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_alertLabel = nullptr;
    Toolkit::DBComboBox *m_template = nullptr;
    Toolkit::DBCheckBox *m_queue = nullptr;
    Toolkit::DBDateEdit *m_date = nullptr;
    Toolkit::DBTimeEdit *m_time = nullptr;
    Toolkit::DBCheckBox *m_ignore = nullptr;
    Toolkit::DBRichEdit *m_content = nullptr;
    QWidget *m_picker = nullptr;
    QPushButton *m_showPicker = nullptr;
    QPushButton *m_hidePicker = nullptr;
    Toolkit::DataGrid *m_contactGrid = nullptr;
    Toolkit::DataGrid *m_recipientGrid = nullptr;
};
