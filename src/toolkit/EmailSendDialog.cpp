#include "EmailSendDialog.h"

#include "RowFetcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Toolkit {

namespace {

QListWidget *addList(QVBoxLayout *layout, const QString &heading, const QString &name, QWidget *parent)
{
    layout->addWidget(new QLabel(heading, parent));
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    layout->addWidget(list, 1);
    return list;
}

void addTicked(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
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
    connect(send, &QPushButton::clicked, this, [this] { done(ResultSend); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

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
    const int alias = history.fieldByName(QStringLiteral("EmailAlias"))->index();
    const int address = history.fieldByName(QStringLiteral("EmailAddress"))->index();
    const int success = history.fieldByName(QStringLiteral("SuccessFlag"))->index();
    const int cancelled = history.fieldByName(QStringLiteral("CancelFlag"))->index();
    const int code = history.fieldByName(QStringLiteral("Code"))->index();
    RowFetcher rows(&history);
    rows.fetchAll();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString text = rows.value(row, alias).toString() + QStringLiteral(" <")
            + rows.value(row, address).toString() + QLatin1Char('>');
        const QString key = QString::number(rows.value(row, code).toLongLong());
        if (rows.value(row, success).toBool()) {
            addTicked(m_sent, text);
            m_sentCodes << key;
        } else if (rows.value(row, cancelled).toBool()) {
            addTicked(m_cancelled, text);
            m_cancelledCodes << key;
        } else {
            addTicked(m_new, text);
            m_newCodes << key;
        }
    }
}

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
