/*
 * Gives a dialog a fixed frame and fills it with controls at pixel positions; no layout manager is
 * involved. setUpDialog fixes the size, place dresses a control the caller has already made and
 * adds its label, and addButtons supplies the two buttons that end the dialog. Nothing is kept
 * between the calls.
 */
#include "SetEditForm.h"

#include "toolkit/DBLookupCombo.h"

#include <QLabel>
#include <QPushButton>

namespace SetEditForm {

namespace {

constexpr int LabelHeight = 13;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 23;

// "Suburb|Choose the suburb" gives "Choose the suburb". A hint without a bar comes back whole, and
// only the first bar splits.
QString longHint(const char *hint)
{
    const QString text = QLatin1String(hint);
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? text : text.mid(bar + 1);
}

} // namespace

void setUpDialog(QDialog &dialog, const QString &caption, int width, int height, int helpContext,
                 const QString &hint)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowContextHelpButtonHint | Qt::WindowStaysOnTopHint);
    dialog.setFixedSize(width, height);
    dialog.setModal(true);
    dialog.setProperty("helpContext", helpContext);
    dialog.setStatusTip(longHint(qPrintable(hint)));
}

void place(QWidget &control, const Placement &placement)
{
    control.setObjectName(QLatin1String(placement.name));
    control.setGeometry(placement.left, placement.top, placement.width, placement.height);
    control.setStatusTip(longHint(placement.hint));
    control.setToolTip(longHint(placement.hint));
    control.setProperty("helpContext", placement.helpContext);
    // The label takes the control's parent, so the control needs its parent before it is placed. A
    // control at top 40 gets a label at 26, 13 high, which leaves one pixel between them.
    auto *label = new QLabel(QLatin1String(placement.label), control.parentWidget());
    label->setGeometry(placement.left, placement.top - LabelHeight - 1, placement.width, LabelHeight);
    label->setBuddy(&control);
}

void addButtons(QDialog &dialog, int okLeft, int cancelLeft, int top)
{
    auto *ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setGeometry(okLeft, top, ButtonWidth, ButtonHeight);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setGeometry(cancelLeft, top, ButtonWidth, ButtonHeight);
    // Cancel ends with 2, not with QDialog::Rejected (0), so Esc and Cancel give different
    // results.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(2); });
}

void setDropDownColumns(Toolkit::DBLookupCombo &lookup, const QStringList &columns, int rows)
{
    QStringList fields;
    for (const QString &column : columns)
        fields.append(column.section(u'\t', 0, 0));
    lookup.setDisplayFields(fields);
    lookup.setMaxVisibleItems(rows);
}

} // namespace SetEditForm
