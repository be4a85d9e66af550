/*
 * Builds the dialog requests of the e-mail screens and hands them to UiServices, with showBox and
 * confirm sharing one helper.
 */
#include "EmailBoxes.h"

#include <QStringList>

namespace EmailBoxes {

namespace {

DialogAnswer show(DialogKind kind, const QString &caption, const QString &text)
{
    DialogRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    // Skipping empty parts drops the blank line that showBox's "\r\r" would make here;
    // request.text still holds it.
    request.lines = text.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    return UiServices::instance().showDialog(request);
}

} // namespace

void showBox(DialogKind kind, const QString &caption, const QString &text, const QString &second)
{
    show(kind, caption, second.isEmpty() ? text : text + QStringLiteral("\r\r") + second);
}

bool confirm(const QString &caption, const QString &text)
{
    // Any result other than Yes counts as a no.
    return show(DialogKind::YesNo, caption, text).result == DialogResult::Yes;
}

} // namespace EmailBoxes
