#pragma once

#include <QStringList>
#include <functional>

namespace Engine {
class Database;
}

// Deriving a dataset's payroll fields from its statement's select list: fields no longer
// selected go (those that carry rules only when the user agrees), names newly selected are
// added. A statement without names changes nothing.
namespace PayrollFieldRefresh {

constexpr int FieldNameSize = 30; // PLPayrollField.FieldName

struct Outcome
{
    QStringList added, deleted, kept; // kept: carry rules, and the user said No
    QStringList refused;              // longer than a field name may be
    QString message;                  // shown to the user when not empty
};

// Asked with the names of fields that carry rules: true deletes them.
using AskDeleteRuled = std::function<bool(const QStringList &names)>;

// The question AskDeleteRuled shows.
QString ruledFieldsQuestion(const QStringList &names);

// One transaction on the payroll-link database.
Outcome refresh(Engine::Database &payLink, const QString &templateId, const QString &datasetName,
                const AskDeleteRuled &askDeleteRuled);

} // namespace PayrollFieldRefresh
