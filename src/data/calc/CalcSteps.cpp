/*
 * Fills a row's '@' fields by walking a routine's list of steps, each a rule of its own or a
 * search for the row's code in a source cursor. run tests the guards once, then passes every step
 * to its rule or to lookup, with the failure mode deciding whether a throw stops the rest. The
 * other functions are building blocks for rules: field access, number texts and a few ready-made
 * combined fields. Since a field the dataset lacks is skipped, one routine can serve datasets with
 * different sets of fields.
 */
#include "CalcSteps.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

#include <QLocale>

namespace CalcSteps {

// With both guards set the starting flag is tested first, so the dataset is not asked for its rows
// while the program starts.
bool mayRun(const Engine::DataSet &dataSet, unsigned guards)
{
    if ((guards & WhileStarting) && AppState::instance().starting)
        return false;
    if ((guards & WhenEmpty) && dataSet.isEmpty())
        return false;
    return true;
}

Engine::Field *field(const Engine::DataSet &dataSet, const char *name)
{
    return dataSet.findField(QLatin1String(name));
}

void store(Engine::DataSet &dataSet, const char *name, const QVariant &value)
{
    if (Engine::Field *target = field(dataSet, name))
        target->setValue(value);
}

void lookup(Engine::DataSet &dataSet, const Step &step)
{
    Engine::Field *target = field(dataSet, step.target);
    Engine::Field *code = field(dataSet, step.code);
    if (!target || !code || code->isNull())
        return;
    const qint64 value = code->asInteger();
    // Without ZeroToo a code of 0 or below stops here and the target is left alone; with it even a
    // negative code is searched.
    if (!(step.flags & ZeroToo) && value <= 0)
        return;
    const auto opening = (step.flags & OpenFirst) ? CalcSources::Opening::OpenFirst : CalcSources::Opening::AsIs;
    const QVariant found = CalcSources::lookupValue(QLatin1String(step.source), QLatin1String(step.key), {value},
                                                    QLatin1String(step.result), opening);
    // When nothing is found the target keeps what it held, instead of being overwritten with null.
    if (!found.isNull())
        target->setValue(found);
}

void run(Engine::DataSet &dataSet, const Routine &routine, std::initializer_list<Step> steps)
{
    if (!mayRun(dataSet, routine.guards))
        return;
    const auto runSteps = [&] {
        for (const Step &step : steps) {
            // A rule wins over the lookup columns, which rule() leaves as nullptr, so a rule step
            // must never reach lookup.
            const auto body = [&] { step.rule ? step.rule(dataSet) : lookup(dataSet, step); };
            if (routine.failure == OnFailure::EndRoutine) {
                // Outside the try on purpose: a throw leaves the loop, skips the remaining steps
                // and reaches Guarded or, without an errorTag, the caller.
                body();
                continue;
            }
            try {
                body();
            } catch (...) {
                // The field stays empty; the next one is still computed.
            }
        }
    };
    if (routine.errorTag)
        TovrinCommon::Guarded(QLatin1String(routine.errorTag), runSteps);
    else
        runSteps();
}

QString numberText(double value)
{
    // 15 significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3", and trailing zeros
    // drop, so 2.50 gives "2.5". From 1e15 up the 'g' format switches to an exponent.
    QString text = QString::number(value, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString fixedText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const QString point = QLocale().decimalPoint();
    // QString::number writes a '.' whatever the locale, so 2 with one decimal becomes "2.0" and is
    // then turned into "2,0" where the locale uses a comma.
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString moneyText(double amount)
{
    return QLocale().toCurrencyString(amount);
}

void contribCombined(Engine::DataSet &dataSet)
{
    Engine::Field *target = field(dataSet, "@ContribCombined");
    Engine::Field *amount = field(dataSet, "Contrib$");
    Engine::Field *percent = field(dataSet, "Contrib%");
    if (!target || !amount || !percent)
        return;
    target->setAsString(moneyText(amount->asFloat()) + QLatin1Char('/') + numberText(percent->asFloat())
                        + QLatin1Char('%'));
}

void durationCombined(Engine::DataSet &dataSet)
{
    Engine::Field *target = field(dataSet, "@DurationCombined");
    Engine::Field *duration = field(dataSet, "Duration");
    Engine::Field *type = field(dataSet, "DurationType");
    if (!target || !duration || !type)
        return;
    target->setAsString(duration->asString() + QLatin1Char(' ') + type->asString());
}

void directParent(Engine::DataSet &dataSet)
{
    Engine::Field *target = field(dataSet, "@DirectParent");
    Engine::Field *level = field(dataSet, "Level");
    if (!target || !level)
        return;
    const qint64 depth = level->asInteger();
    // Level 1 has no parent and the level columns stop at 10. A row at level 3 takes its text from
    // LevelDescription2.
    if (depth < 2 || depth > 10)
        return;
    if (Engine::Field *parent = dataSet.findField(QStringLiteral("LevelDescription%1").arg(depth - 1)))
        target->setAsString(parent->asString());
}

void locationLevels(Engine::DataSet &dataSet)
{
    Engine::Field *code = field(dataSet, "LocationCode");
    if (!code || code->asInteger() <= 0)
        return;
    for (int level = 1; level <= 10; ++level) {
        Engine::Field *target = dataSet.findField(QStringLiteral("@LocLevelDescription%1").arg(level));
        // Testing the field first saves a lookup for each level the dataset does not show.
        if (!target)
            continue;
        const QVariant name = CalcSources::lookupValue(QLatin1String(Src::Location), QStringLiteral("Code"),
                                                       {code->asInteger()},
                                                       QStringLiteral("LevelDescription%1").arg(level));
        if (!name.isNull())
            target->setValue(name);
    }
}

bool isScreenTable(const Engine::DataSet &dataSet)
{
    // The test is case-sensitive: "TArea" passes, "FAreaLookup" does not.
    return dataSet.name().startsWith(QLatin1Char('T'));
}

void fixedOrgBox(Engine::DataSet &dataSet, const char *nameField)
{
    if (!isScreenTable(dataSet))
        return;
    if (Engine::Field *name = field(dataSet, nameField))
        store(dataSet, "@OrgDetails", name->asString());
    store(dataSet, "@OrgHeightField", 30);
    store(dataSet, "@OrgWidthField", 140);
}

} // namespace CalcSteps
