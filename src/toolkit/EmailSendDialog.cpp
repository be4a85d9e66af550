/*
 * Sorts the rows of an e-mail history into three checkable lists and keeps the code of each row in
 * a string list beside them. Item i of a list belongs to code i of its string list, so the two
 * must be filled, cleared and ordered together. execute does the filling, the buttons merely end
 * the dialog with a result, and tickedCodes turns the ticks that remain into codes.
 */
#include "EmailSendDialog.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace Toolkit {

namespace {

// The stretch of 1 lets the lists share the spare height equally, while their headings keep their
// natural height.
QListWidget *addList(QVBoxLayout *layout, const QString &heading, const QString &name, QWidget *parent)
{
    layout->addWidget(new QLabel(heading, parent));
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    layout->addWidget(list, 1);
    return list;
}

// The texts in one insertion, then ticked (a new item is user-checkable already) without a
// change signal each: the view is painted afresh once.
void addTicked(QListWidget *list, const QStringList &texts)
{
    // Done before signals are blocked, since the view learns of inserted rows through the model's
    // signals.
    list->addItems(texts);
    {
        const QSignalBlocker quiet(list->model());
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    }
    list->viewport()->update();
}

} // namespace

EmailSendDialog::EmailSendDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FEmailSend"));
    setWindowTitle(QStringLiteral("Send Synopsis"));
    resize(315, 462);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    heading->addWidget(new QLabel(QStringLiteral("Choose items you would like sent or resent"), this), 1);
    heading->addWidget(picture);
    layout->addLayout(heading);
    m_new = addList(layout, QStringLiteral("Entries that have never been sent"), QStringLiteral("cbNew"), this);
    m_sent = addList(layout, QStringLiteral("Entries already successfully sent "), QStringLiteral("cbSuccess"), this);
    m_cancelled = addList(layout, QStringLiteral("Cancelled Entries"), QStringLiteral("cbCancel"), this);
    auto *buttons = new QHBoxLayout;
    auto *send = new QPushButton(QStringLiteral("  &Send"), this);
    auto *cancel = new QPushButton(QStringLiteral("  &Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Escape ends the dialog with QDialog's 0 rather than ResultCancel, so a test for sending
    // should compare with ResultSend.
    connect(send, &QPushButton::clicked, this, [this] { done(ResultSend); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

// Everything is emptied first, so a repeated call does not append to old rows and an inactive
// history leaves the lists and codes empty.
void EmailSendDialog::execute(Engine::DataSet &history)
{
    m_new->clear();
    m_sent->clear();
    m_cancelled->clear();
    m_newCodes.clear();
    m_sentCodes.clear();
    m_cancelledCodes.clear();
    if (!history.isActive())
        return;
    // The order of these names fixes the indexes used on each row below: 0 is the alias, 2 the
    // success flag, 4 the code.
    QList<Engine::Field *> fields;
    for (const char *name : {"EmailAlias", "EmailAddress", "SuccessFlag", "CancelFlag", "Code"})
        fields << history.fieldByName(QLatin1String(name));
    QStringList newTexts, sentTexts, cancelledTexts;
    for (const QVariantList &values : history.columnValues(fields)) {
        const QString text = values.at(0).toString() + QStringLiteral(" <") + values.at(1).toString() + QLatin1Char('>');
        const QString key = QString::number(values.at(4).toLongLong());
        // Success is tested before cancellation, so a row with both flags set is listed as sent. A
        // row with neither, null flags included, counts as new.
        if (values.at(2).toBool()) {
            sentTexts << text;
            m_sentCodes << key;
        } else if (values.at(3).toBool()) {
            cancelledTexts << text;
            m_cancelledCodes << key;
        } else {
            newTexts << text;
            m_newCodes << key;
        }
    }
    addTicked(m_new, newTexts);
    addTicked(m_sent, sentTexts);
    addTicked(m_cancelled, cancelledTexts);
}

// With codes 11, 12, 13 and the second item unticked, the result is 11, 13. The loop stops at the
// shorter of the two lists.
QStringList EmailSendDialog::tickedCodes(const QListWidget *list, const QStringList &codes)
{
    QStringList ticked;
    for (int i = 0; i < list->count() && i < codes.size(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << codes.at(i);
    }
    return ticked;
}

} // namespace Toolkit
