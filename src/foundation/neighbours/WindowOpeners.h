#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The windows of other subsystems that the main window and the record windows open, by form name
// ("FReport", "FGraph", "FProcess", "FWizard" ...). Each subsystem installs the opener of its
// windows; a window whose opener nobody installed says "Not Available This Release".
namespace WindowOpeners {

// Opens the window with the caller's arguments (a report name and mode, a wizard type ...); a
// modal window returns when it closed.
using Opener = std::function<void(const QVariantList &arguments)>;

// The text of a window or command this program does not offer yet.
QString notAvailableText();
// Reports notAvailableText() through the error routine.
void NotAvailable();

// An empty opener removes the form's opener.
void install(const QString &formName, Opener opener);
bool installed(const QString &formName);
QStringList installedForms();

// Runs the form's opener; without one reports NotAvailable. True when an opener ran. An opener's
// exception reaches the caller.
bool open(const QString &formName, const QVariantList &arguments = {});

// A top-level window of that form name (its objectName, any case) exists.
bool formIsOpen(const QString &formName);

} // namespace WindowOpeners
