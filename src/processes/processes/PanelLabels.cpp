/*
 * Builds word-wrapped bold labels coloured through a style sheet; both public functions go through
 * boldLabel, differ only in the colour name they pass, and leave the label owned by its Qt parent.
 */
#include "PanelLabels.h"

#include <QLabel>

namespace PanelLabels {

namespace {

QLabel *boldLabel(QWidget *parent, const QString &objectName, const QString &text, const char *colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Plain text keeps Qt from reading characters such as "<" as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

} // namespace

QLabel *heading(QWidget *parent, const QString &objectName, const QString &text)
{
    return boldLabel(parent, objectName, text, "blue");
}

QLabel *redLine(QWidget *parent, const QString &objectName, const QString &text)
{
    return boldLabel(parent, objectName, text, "red");
}

} // namespace PanelLabels
