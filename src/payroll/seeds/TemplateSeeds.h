#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Engine {
class Database;
}

// The ready-made templates of the supported payroll programs: one script of INSERT statements
// per template, delivered with the program.
namespace TemplateSeeds {

// The template ids in the order their scripts run.
const QStringList &templateIds();
// The script of one template ("Myob"); empty for an unknown id.
QString script(const QString &templateId);

// Runs every script in order, each through the runner. A failing script raises; the scripts
// before it stay.
void InsertPayrollTemplates(const std::function<void(const QString &)> &runScript);
// The runner used without an upgrade: the script on the database, in one transaction.
void runScript(Engine::Database &product, const QString &script);

} // namespace TemplateSeeds
