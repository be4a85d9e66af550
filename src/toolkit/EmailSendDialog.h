#pragma once

#include <QDialog>

class QListWidget;

namespace Engine {
class DataSet;
}

namespace Toolkit {

// "Send Synopsis": the entries of a record's e-mail history in three ticked lists (never sent,
// sent, cancelled), with the history codes of each list in the same order.
class EmailSendDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultSend = 1;
    static constexpr int ResultCancel = 2;

    explicit EmailSendDialog(QWidget *parent = nullptr);

    // Fills the lists from the e-mail history (EmailAlias, EmailAddress, SuccessFlag,
    // CancelFlag, Code), every entry ticked.
    void execute(Engine::DataSet &history);

    QListWidget *newList() const { return m_new; }
    QListWidget *sentList() const { return m_sent; }
    QListWidget *cancelledList() const { return m_cancelled; }
    const QStringList &newCodes() const { return m_newCodes; }
    const QStringList &sentCodes() const { return m_sentCodes; }
    const QStringList &cancelledCodes() const { return m_cancelledCodes; }
    // Codes of the ticked entries of a list, in list order.
    static QStringList tickedCodes(const QListWidget *list, const QStringList &codes);

private:
    QListWidget *m_new;
    QListWidget *m_sent;
    QListWidget *m_cancelled;
    QStringList m_newCodes;
    QStringList m_sentCodes;
    QStringList m_cancelledCodes;
};

} // namespace Toolkit
