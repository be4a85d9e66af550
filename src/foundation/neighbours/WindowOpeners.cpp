/*
 * Maps form names to the functions that open their windows, so that callers need not know the
 * subsystem behind a window. Subsystems fill the table through install(), and open() looks the
 * name up and runs what it finds. Names are upper-cased on every access, so "FReport" and
 * "freport" are one entry. formIsOpen() does not use the table but looks at the live widgets.
 */
#include "WindowOpeners.h"

#include "foundation/ErrorReport.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

namespace {

QHash<QString, WindowOpeners::Opener> &openers() // upper-case form name
{
    static QHash<QString, WindowOpeners::Opener> table;
    return table;
}

} // namespace

namespace WindowOpeners {

QString notAvailableText()
{
    return QStringLiteral("Not Available This Release");
}

void NotAvailable()
{
    TovrinCommon::CallError(notAvailableText());
}

void install(const QString &formName, Opener opener)
{
    // A second install for the same form replaces the first opener.
    if (opener)
        openers().insert(formName.toUpper(), std::move(opener));
    else
        openers().remove(formName.toUpper());
}

bool installed(const QString &formName)
{
    return openers().contains(formName.toUpper());
}

QStringList installedForms()
{
    // The hash has no fixed order, hence the sort; the names come back in upper case, not as they
    // were installed.
    QStringList names = openers().keys();
    names.sort();
    return names;
}

bool open(const QString &formName, const QVariantList &arguments)
{
    // A copy: the opener may install or remove openers while it runs.
    const Opener opener = openers().value(formName.toUpper());
    if (!opener) {
        NotAvailable();
        return false;
    }
    opener(arguments);
    return true;
}

bool formIsOpen(const QString &formName)
{
    // Top-level widgets exist only under a QApplication; with a plain QCoreApplication or none, no
    // form can be open.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Visibility is not tested, so a hidden window that still exists counts as open.
    for (const QWidget *window : windows)
        if (window->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace WindowOpeners
