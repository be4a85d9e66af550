/*
 * Shows one notes field in a modal window whose memo is bound anew by bindTo for each use, while
 * Close accepts the dialog.
 */
#include "TFNotesDialog.h"

#include "toolkit/DBRichEdit.h"

#include <QPushButton>
#include <QVBoxLayout>

TFNotesDialog::TFNotesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FNotesDialog"));
    setWindowTitle(QStringLiteral("Notes"));
    setModal(true);
    m_memo = new Toolkit::DBRichEdit(this);
    m_memo->setObjectName(QStringLiteral("DBRichEdit1"));
    m_close = new QPushButton(QStringLiteral("  &Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    resize(480, 320);
}

void TFNotesDialog::bindTo(Toolkit::DataSource *source, const QString &field, bool columnReadOnly)
{
    m_memo->bind(source, field);
    // A field with "Orig" in its name, in upper or lower case, stays read-only even where its
    // column can be edited.
    m_memo->setReadOnly(columnReadOnly || field.contains(QLatin1String("Orig"), Qt::CaseInsensitive));
}

bool TFNotesDialog::isReadOnlyShown() const
{
    return m_memo->isReadOnly();
}
