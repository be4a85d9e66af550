#pragma once

#include <QString>
#include <QStringList>

namespace Upgrade {

// The custom upgrade step of an older version, 1 to 35; other numbers do nothing.
void UpgradeStep(int number);
// The statements by which the step creates and changes tables (its data work left out).
QStringList UpgradeStepSchema(int number);
// The same of a version script the driver calls itself, by its version; empty for the others.
QStringList UpgradeScriptSchema(const QString &version);
// The columns a script or step drops, as its statements.
QStringList UpgradeScriptDrops(const QString &version);

// The rights text rewrites of the steps, on one user's text.
void shiftRightsOfStep2(QString &rights);
void rightsOfStep5(QString &rights, bool isAdmin);
void rightsOfStep9(QString &rights);

// "HROHSIncide17_3": a child attachment of the incident kind with a tab of 1 to 3 takes the
// next tab; anything else comes back unchanged.
QString shiftedIncidentAttachCode(const QString &code, const QString &prefix);

} // namespace Upgrade
