// The content's own editor "Edit Rich Text" and its print "Email Contents".

#include "TFEmail.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "shared/RtfWriter.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/RichTextDocument.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

void mergeFormat(QTextEdit *edit, const std::function<void(QTextCharFormat &)> &change)
{
    QTextCharFormat format;
    change(format);
    QTextCursor cursor = edit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    edit->mergeCurrentCharFormat(format);
}

void toggleBullets(QTextEdit *edit)
{
    QTextCursor cursor = edit->textCursor();
    if (QTextList *list = cursor.currentList()) {
        QTextBlockFormat block = cursor.blockFormat();
        list->remove(cursor.block());
        block.setIndent(0);
        cursor.setBlockFormat(block);
        return;
    }
    cursor.createList(QTextListFormat::ListDisc);
}

} // namespace

void TFEmail::editContent()
{
    if (m_email.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FRichEdit"));
    dialog.setWindowTitle(QStringLiteral("Edit Rich Text"));
    dialog.resize(700, 500);
    auto *layout = new QVBoxLayout(&dialog);
    auto *tools = new QToolBar(&dialog);
    auto *edit = new QTextEdit(&dialog);
    edit->setObjectName(QStringLiteral("reEditor"));
    edit->setAcceptRichText(false);
    Toolkit::RichTextDocument::fill(*edit->document(), Toolkit::RichTextDocument::model(*m_content->document()));
    struct Style
    {
        const char *text;
        const char *name;
        std::function<void(QTextCharFormat &, const QTextCharFormat &)> apply;
    };
    const Style styles[] = {
        {"B", "actBold", [](QTextCharFormat &f, const QTextCharFormat &now) {
             f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
         }},
        {"I", "actItalic", [](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontItalic(!now.fontItalic()); }},
        {"U", "actUnderline",
         [](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontUnderline(!now.fontUnderline()); }},
    };
    for (const Style &style : styles) {
        QAction *action = tools->addAction(QLatin1String(style.text));
        action->setObjectName(QLatin1String(style.name));
        const auto apply = style.apply;
        connect(action, &QAction::triggered, edit, [edit, apply] {
            const QTextCharFormat now = edit->currentCharFormat();
            mergeFormat(edit, [&](QTextCharFormat &f) { apply(f, now); });
        });
    }
    auto *font = new QFontComboBox(tools);
    font->setObjectName(QStringLiteral("cbFont"));
    tools->addWidget(font);
    connect(font, &QFontComboBox::currentFontChanged, edit, [edit](const QFont &chosen) {
        mergeFormat(edit, [&](QTextCharFormat &f) { f.setFontFamilies({chosen.family()}); });
    });
    QAction *colour = tools->addAction(QStringLiteral("Colour"));
    colour->setObjectName(QStringLiteral("actColour"));
    connect(colour, &QAction::triggered, edit, [edit, &dialog] {
        const QColor chosen = QColorDialog::getColor(edit->textColor(), &dialog);
        if (chosen.isValid())
            mergeFormat(edit, [&](QTextCharFormat &f) { f.setForeground(chosen); });
    });
    QAction *bullets = tools->addAction(QStringLiteral("Bullets"));
    bullets->setObjectName(QStringLiteral("actBullets"));
    connect(bullets, &QAction::triggered, edit, [edit] { toggleBullets(edit); });
    layout->addWidget(tools);
    layout->addWidget(edit, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const bool accepted = runEditor ? runEditor(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    editEmail();
    m_email.fieldByName(QStringLiteral("Content"))
        ->setAsString(RtfWriter::fromDocument(Toolkit::RichTextDocument::model(*edit->document())));
    CopyEmailToHistory(m_email.fieldByName(QStringLiteral("QueueFlag"))->asBoolean());
}

void TFEmail::printContent()
{
    QPrinter printer;
    printer.setDocName(QStringLiteral("Email Contents"));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_content->document()->print(&printer);
}
