#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Upgrade {

// The shared-table step of an older version, 1 to 9; every call ends with the clean-up of the
// code lists 700 to 799, and other numbers do only that.
void UpgradeCommonFiles(int number);
// The statements by which the step creates and changes tables (its data work left out).
QStringList UpgradeCommonFilesSchema(int number);

// Brings the field dictionary up to date from the delivered upd_rbfield table; nothing when
// there is none. The table stays for the items after this one and goes at the end of the run.
void MergeFieldDefinitionUpdates(const QString &version);

// Copies the column's value from the source row to the target row when they differ; true when
// it copied.
bool CopyChangedFieldValue(const QVariantMap &source, QVariantMap &target, const QString &column);

} // namespace Upgrade
