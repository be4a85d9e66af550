/*
 * Compares a dataset's stored payroll fields with the names its SQL statement selects, then
 * deletes and inserts rows to close the gap. refresh() reads and asks its question first and
 * writes afterwards within one transaction scope, so the early returns leave the tables untouched.
 * Upper-cased name sets link the steps: selected names show which fields are gone, rule lists show
 * which of those carry rules, and the answer decides what stays in the list to delete.
 */
#include "PayrollFieldRefresh.h"

#include "SelectListNames.h"

#include "payroll/templates/TemplateCopy.h"

#include "engine/TransactionScope.h"

#include <QSet>

namespace PayrollFieldRefresh {

QString ruledFieldsQuestion(const QStringList &names)
{
    return QStringLiteral("The payroll fields %1 are no longer in the dataset's statement but have rules. "
                          "Delete them and their rules?")
        .arg(names.join(QLatin1String(", ")));
}

Outcome refresh(Engine::Database &payLink, const QString &templateId, const QString &datasetName,
                const AskDeleteRuled &askDeleteRuled)
{
    using TemplateCopy::run;
    const QVariantMap keys{{QStringLiteral("TemplateId"), templateId}, {QStringLiteral("DatasetName"), datasetName}};
    Outcome outcome;
    const QList<QVariantList> statement =
        run(payLink, QStringLiteral("select DatasetSql from PLProgramDataset where TemplateId = :TemplateId and DatasetName = :DatasetName"),
            keys, true);
    // With no matching row both value(0) calls give an empty default, so a missing dataset takes
    // the same path as a blank statement: an empty Outcome without a message.
    const QString sql = statement.value(0).value(0).toString();
    if (sql.trimmed().isEmpty())
        return outcome;
    const SelectListNames::Result selected = SelectListNames::of(sql);
    QStringList names;
    for (const QString &name : selected.names) {
        if (name.size() > FieldNameSize)
            outcome.refused << name;
        else if (!names.contains(name))
            names << name;
    }
    if (!outcome.refused.isEmpty())
        outcome.message = QStringLiteral("These names are longer than %1 characters and were not added: %2")
                              .arg(FieldNameSize)
                              .arg(outcome.refused.join(QLatin1String(", ")));
    // Without this return an empty name list would make each stored field look gone and lead to
    // its deletion.
    if (names.isEmpty()) {
        outcome.message = QStringLiteral("No field names were found in the statement of %1; its payroll fields are "
                                         "left as they are.")
                              .arg(datasetName);
        return outcome;
    }
    QSet<QString> upper;
    for (const QString &name : std::as_const(names))
        upper.insert(name.toUpper());

    const QList<QVariantList> existing =
        run(payLink, QStringLiteral("select FieldName from PLPayrollField where TemplateId = :TemplateId and DatasetName = :DatasetName"),
            keys, true);
    QStringList existingNames, gone;
    for (const QVariantList &row : existing) {
        const QString name = row.value(0).toString();
        existingNames << name;
        // Case is ignored here: a stored "code" is not gone when the statement selects "Code".
        if (!upper.contains(name.toUpper()))
            gone << name;
    }
    // A rule names its field first in PayrollFields ("Code" or "Code,Name" of a lookup rule).
    QSet<QString> ruled;
    QStringList rules;
    for (const QVariantList &row :
         run(payLink, QStringLiteral("select PayrollFields from PLRule where TemplateId = :TemplateId and DatasetName = :DatasetName"),
             keys, true)) {
        rules << row.value(0).toString();
        // Each entry of the list counts, not just the first: "Code, Name" marks both CODE and NAME
        // as carrying rules, with the blank trimmed off.
        for (const QString &field : rules.last().split(u','))
            ruled.insert(field.trimmed().toUpper());
    }
    QStringList ruledGone;
    for (const QString &name : std::as_const(gone)) {
        if (ruled.contains(name.toUpper()))
            ruledGone << name;
    }
    // An unset callback counts as No. Only fields with rules are spared then; gone fields without
    // rules are still deleted. The question comes before the transaction scope opens, so the scope
    // is not held while the user decides.
    if (!ruledGone.isEmpty() && !(askDeleteRuled && askDeleteRuled(ruledGone))) {
        outcome.kept = ruledGone;
        for (const QString &name : std::as_const(ruledGone))
            gone.removeAll(name);
    }

    // The statement on the dataset's rows with one more named value.
    auto runOn = [&](const QString &sql, const QString &name, const QString &value) {
        QVariantMap values = keys;
        values.insert(name, value);
        run(payLink, sql, values);
    };
    Engine::TransactionScope unit(&payLink);
    for (const QString &name : std::as_const(gone)) {
        runOn(QStringLiteral("delete from PLPayrollField where TemplateId = :TemplateId and DatasetName = :DatasetName "
                             "and FieldName = :FieldName"),
              QStringLiteral("FieldName"), name);
        outcome.deleted << name;
    }
    QSet<QString> goneUpper;
    for (const QString &name : std::as_const(gone))
        goneUpper.insert(name.toUpper());
    // One gone field is enough to remove a rule: with "Code,Name" and only Name gone, the whole
    // rule goes. After a No this loop deletes nothing, because gone then holds no field that a
    // rule lists.
    for (const QString &rule : std::as_const(rules)) {
        bool readsGoneField = false;
        for (const QString &field : rule.split(u','))
            readsGoneField = readsGoneField || goneUpper.contains(field.trimmed().toUpper());
        if (!readsGoneField)
            continue;
        runOn(QStringLiteral("delete from PLRule where TemplateId = :TemplateId and DatasetName = :DatasetName "
                             "and PayrollFields = :PayrollFields"),
              QStringLiteral("PayrollFields"), rule);
    }
    for (const QString &name : std::as_const(names)) {
        if (existingNames.contains(name))
            continue;
        runOn(QStringLiteral("insert into PLPayrollField (TemplateId, DatasetName, FieldName) "
                             "values (:TemplateId, :DatasetName, :FieldName)"),
              QStringLiteral("FieldName"), name);
        outcome.added << name;
    }
    // Reached only when the writes above have returned; an exception on the way leaves the scope
    // without this commit.
    unit.commit();
    return outcome;
}

} // namespace PayrollFieldRefresh
