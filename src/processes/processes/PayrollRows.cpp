/*
 * Filters payroll comparison rows for display and builds the count and log texts. clicked turns
 * one click into a new set of options, and accept tests a row against them, from plain values or
 * from a data set row's fields. For the log, count sorts rows into Counts, and finishedLine puts
 * summary's text behind the data set's name. No state is kept between calls.
 */
#include "PayrollRows.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

namespace PayrollRows {

namespace {

// The box that a row choice falls back to when it is unchecked.
struct Fallback
{
    Choice box;
    Choice fallback;
};

// ShowAll cannot fall back to itself, or unchecking it would change nothing, so it falls to
// NewOnly.
const Fallback fallbacks[] = {
    {Choice::ShowAll, Choice::NewOnly},
    {Choice::NewOnly, Choice::ShowAll},
    {Choice::ChangedOnly, Choice::ShowAll},
};

const Choice choices[] = {Choice::ShowAll, Choice::NewOnly, Choice::ChangedOnly};

} // namespace

bool DisplayOptions::checked(Choice choice) const
{
    switch (choice) {
    case Choice::ShowAll:
        return showAll;
    case Choice::NewOnly:
        return newOnly;
    case Choice::ChangedOnly:
        return changedOnly;
    }
    return false;
}

void DisplayOptions::setChecked(Choice choice, bool on)
{
    switch (choice) {
    case Choice::ShowAll:
        showAll = on;
        break;
    case Choice::NewOnly:
        newOnly = on;
        break;
    case Choice::ChangedOnly:
        changedOnly = on;
        break;
    }
}

// checked decides whether the clicked box or its fallback is left on, and each row choice is
// rewritten, so exactly one is set afterwards whatever came in. terminated passes through
// untouched.
DisplayOptions clicked(DisplayOptions options, Choice box, bool checked)
{
    Choice fallback = Choice::ShowAll;
    for (const Fallback &entry : fallbacks) {
        if (entry.box == box)
            fallback = entry.fallback;
    }
    for (Choice choice : choices)
        options.setChecked(choice, checked ? choice == box : choice == fallback);
    return options;
}

bool accept(const DisplayOptions &options, const QString &action, bool hasTerminateField, const QVariant &terminateDate)
{
    // Tested before the row choices, so a terminated row is dropped even under ShowAll. A null
    // date and an empty one both count as not terminated.
    if (!options.terminated && hasTerminateField && !terminateDate.isNull() && !terminateDate.toString().isEmpty())
        return false;
    if (options.showAll)
        return true;
    if (options.newOnly)
        return action == QLatin1String("New");
    if (options.changedOnly)
        return action == QLatin1String("Upd");
    return false;
}

bool accept(const DisplayOptions &options, const Engine::DataSet &row)
{
    const Engine::Field *terminate = row.findField(QStringLiteral("staff_TerminateDate"));
    const Engine::Field *action = row.findField(QStringLiteral("Action"));
    return accept(options, action ? action->asString() : QString(), terminate != nullptr,
                  terminate ? terminate->value() : QVariant());
}

QString countLine(int entries, int selected)
{
    return QStringLiteral("%1 entries     %2 selected").arg(entries).arg(selected);
}

void count(Counts &counts, const QString &action, const QString &mismatches, const QVariant &terminateDate)
{
    if (action == QLatin1String("New")) {
        ++counts.added;
    } else if (action == QLatin1String("Upd")) {
        ++counts.updated;
        // A termination is counted on top of its update, so one such row reads "1 update, 1
        // termination".
        if (mismatches.contains(QLatin1String("TerminateDate")) && !terminateDate.isNull()
            && !terminateDate.toString().isEmpty())
            ++counts.terminated;
    }
}

QString summary(const Counts &counts)
{
    QString text;
    auto add = [&text](int number, const char *one, const char *many) {
        // Zero counts leave neither a part nor a comma: 0 new and 2 updates give "2 updates".
        if (number <= 0)
            return;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QString::number(number) + QLatin1Char(' ') + QLatin1String(number == 1 ? one : many);
    };
    add(counts.added, "new", "new");
    add(counts.updated, "update", "updates");
    add(counts.terminated, "termination", "terminations");
    return text;
}

QString inProgressLine(const QString &dataset)
{
    return dataset + QStringLiteral(" in progress...");
}

QString finishedLine(const QString &dataset, const Counts &counts)
{
    QString line = dataset + QStringLiteral(" is finished");
    if (counts.any())
        line += QStringLiteral(" - ") + summary(counts);
    return line;
}

QString partialKey(const QStringList &selectedKeys, const QHash<QString, int> &rowsPerKey)
{
    QHash<QString, int> selected;
    // QHash has no dependable order, so the order of first appearance is kept separately.
    QStringList order;
    for (const QString &key : selectedKeys) {
        if (!selected.contains(key))
            order << key;
        ++selected[key];
    }
    // With A, B, A selected and two rows each for A and B, A passes at 2 of 2 and B is returned at
    // 1 of 2.
    for (const QString &key : order) {
        if (selected.value(key) != rowsPerKey.value(key))
            return key;
    }
    return QString();
}

} // namespace PayrollRows
