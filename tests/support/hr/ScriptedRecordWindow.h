/*
 * Stands in for the record window in tests. A test sets the answer members, runs the rules, and
 * then compares the calls list, which keeps the order, or the maps, which keep the last value for
 * each control. Queries leave no trace in the calls.
 */
#pragma once

#include "data/RecordWindowServices.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

// Records what the rules asked of the record window and answers from what a test sets.
// Installs itself for its lifetime.
class ScriptedRecordWindow : public RecordWindowServices
{
public:
    // The destructor installs null whatever is current at that time, so the lifetimes of two such
    // objects should not overlap.
    ScriptedRecordWindow() { install(this); }
    ~ScriptedRecordWindow() override { install(nullptr); }

    // Answers.
    int pageTag = 0;
    int visiblePage = 0;
    // The order matters, because the position in this list is the answer of tabIndexOfKey.
    QList<int> tabKeys; // the program's tab-key list
    bool gridFiltered = false;
    bool locked = false;
    // Keys must be written in lower case, or the lookup will not find them.
    QMap<QString, QString> fieldControls; // "dataSet.field" (lower case) -> control
    QMap<QString, QString> payrollControls; // payroll connection key -> "Control1;Control2;"

    // Record: one line per call, "what control value".
    QStringList calls;
    QMap<QString, QString> texts;
    QMap<QString, QString> bindings;
    // Colours are kept only here; setting one adds no line to the calls.
    QMap<QString, Colour> colours;
    // Both an answer and a record: a test may preset a state, and a state set by the rules is what
    // they read back.
    QMap<QString, bool> checked;

    void setControlEnabled(const QString &control, bool enabled) override
    {
        // The flag is written as a number, for example "enabled Surname 1".
        calls << QStringLiteral("enabled %1 %2").arg(control).arg(enabled);
    }
    void setControlVisible(const QString &control, bool visible) override
    {
        calls << QStringLiteral("visible %1 %2").arg(control).arg(visible);
    }
    void setControlColour(const QString &control, Colour colour) override { colours[control] = colour; }
    void setControlText(const QString &control, const QString &text) override
    {
        texts[control] = text;
        // Both values are filled in at once, so a percent sign in the text is not taken for a
        // placeholder.
        calls << QStringLiteral("text %1 %2").arg(control, text);
    }
    // A control that was never set counts as unchecked.
    bool controlChecked(const QString &control) const override { return checked.value(control); }
    void setControlChecked(const QString &control, bool state) override
    {
        checked[control] = state;
        calls << QStringLiteral("checked %1 %2").arg(control).arg(state);
    }
    void bindControl(const QString &control, const QString &dataSource) override
    {
        bindings[control] = dataSource;
        calls << QStringLiteral("bind %1 %2").arg(control, dataSource);
    }
    QString controlOfField(const QString &dataSet, const QString &field) const override
    {
        // Staff and Surname are looked up as "staff.surname"; without an entry the answer is the
        // field name itself, Surname.
        return fieldControls.value((dataSet + QLatin1Char('.') + field).toLower(), field);
    }
    QString payrollFieldControls(const QString &key) const override { return payrollControls.value(key); }
    bool pageLocked() const override { return locked; }
    int activePageTag() const override { return pageTag; }
    int activeVisiblePage() const override { return visiblePage; }
    int tabIndexOfKey(int key) const override
    {
        // Positions count from 1, and a repeated key takes its last place. With the keys 5, 7, 5
        // the key 5 gives 3, the key 7 gives 2 and the key 9 gives -1.
        const qsizetype at = tabKeys.lastIndexOf(key);
        return at < 0 ? -1 : int(at) + 1;
    }
    bool listGridFiltered() const override { return gridFiltered; }
    void UpdateCounter(int mode) override { calls << QStringLiteral("UpdateCounter %1").arg(mode); }
    void UpdateSubCounter(int tab) override { calls << QStringLiteral("UpdateSubCounter %1").arg(tab); }
    void DisplayAttachNbr() override { calls << QStringLiteral("DisplayAttachNbr"); }
    void DisplayAttachSubNbr(int tab) override { calls << QStringLiteral("DisplayAttachSubNbr %1").arg(tab); }
    void TabFilterChange(const QString &handler) override { calls << handler; }
    void RecordKindRoutine(const QString &routine, const QVariantList &arguments) override
    {
        QStringList shown;
        for (const QVariant &argument : arguments)
            shown << argument.toString();
        // Arguments are joined by commas after one space, and a call without arguments is the bare
        // routine name.
        calls << (shown.isEmpty() ? routine : routine + QLatin1Char(' ') + shown.join(QLatin1Char(',')));
    }
};
