/*
 * Shows RTF or plain text in a rich-text editor and stores edits as RTF. setRtfText turns the text
 * into the editor's document; commit goes the other way, from the document through a model to the
 * RTF writer. The link's modified flag, set by the first change, decides whether commit writes.
 */
#include "DBRichEdit.h"

#include "RichTextDocument.h"

#include "shared/RtfWriter.h"

#include "shared/RtfReader.h"

namespace Toolkit {

DBRichEdit::DBRichEdit(QWidget *parent)
    : QTextEdit(parent)
    , DataAware(this)
{
    // Pasted text comes in without its source's formatting.
    setAcceptRichText(false);
    connect(m_link, &FieldDataLink::refresh, this, &DBRichEdit::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) { setReadOnly(!editable); });
    connect(m_link, &FieldDataLink::updateRecordRequested, this, &DBRichEdit::commit);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_showing || m_link->isModified())
            return;
        // When the record refuses to be edited, the stored text is shown again, which undoes the
        // change.
        if (!m_link->edit()) {
            showValue();
            return;
        }
        m_link->setModified(true);
    });
}

void DBRichEdit::setRtfText(const QString &text)
{
    m_showing = true;
    if (RtfReader::isRichText(text))
        RichTextDocument::fill(*document(), RtfReader::document(text));
    else
        setPlainText(text);
    m_showing = false;
}

void DBRichEdit::showValue()
{
    Engine::Field *field = m_link->field();
    if (!field && !m_link->dataSource())
        return; // unbound: keeps what setRtfText showed
    setRtfText(field && m_link->value().isValid() ? field->asString() : QString());
    setReadOnly(!m_link->canModify());
}

void DBRichEdit::commit()
{
    if (m_link->isModified())
        m_link->writeText(RtfWriter::fromDocument(RichTextDocument::model(*document())));
}

void DBRichEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QTextEdit::focusOutEvent(event);
}

} // namespace Toolkit
