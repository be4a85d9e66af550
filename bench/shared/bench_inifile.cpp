// Loading and reading an options store of 2,000 keys: the INI object beside a plain QHash built
// from the same lines, in one run.

#include "shared/MemIniFile.h"

#include <QHash>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// Must stay a multiple of sectionCount: each section gets 2000 / 5 = 400 keys, while the load
// benchmarks count keyCount items per pass.
constexpr int keyCount = 2000;
constexpr int sectionCount = 5;

// Built on the first call and kept, so later passes time the loading and not the making of the
// text.
const QString &storeText()
{
    static const QString text = [] {
        const char *sections[sectionCount] = {"Options", "OptionsCustom", "Report", "Forms", "Tabs"};
        QStringList lines;
        for (int s = 0; s < sectionCount; ++s) {
            lines << QStringLiteral("[%1]").arg(QLatin1String(sections[s]));
            // The first arg fills %1 and the second both %2, so s = 1 and k = 7 give "key1_7=value
            // number 7 of 1".
            for (int k = 0; k < keyCount / sectionCount; ++k)
                lines << QStringLiteral("key%1_%2=value number %2 of %1").arg(s).arg(k);
            lines << QString();
        }
        return lines.join(QStringLiteral("\r\n"));
    }();
    return text;
}

void BM_IniLoad(benchmark::State &state)
{
    for (auto _ : state) {
        MemIniFile ini;
        ini.setText(storeText());
        benchmark::DoNotOptimize(ini);
    }
    state.SetItemsProcessed(state.iterations() * keyCount);
}
BENCHMARK(BM_IniLoad)->Unit(benchmark::kMicrosecond);

void BM_IniReadEveryKey(benchmark::State &state)
{
    MemIniFile ini;
    ini.setText(storeText());
    // Upper case on purpose unlike the stored "OptionsCustom" and "key1_", so each read needs a
    // caseless match; the 1 in KEY1_ is that section's index in the sections array.
    const QString section = QStringLiteral("OPTIONSCUSTOM");
    for (auto _ : state) {
        for (int k = 0; k < keyCount / sectionCount; ++k)
            benchmark::DoNotOptimize(ini.readString(section, QStringLiteral("KEY1_%1").arg(k)));
    }
    state.SetItemsProcessed(state.iterations() * keyCount / sectionCount);
}
BENCHMARK(BM_IniReadEveryKey)->Unit(benchmark::kMicrosecond);

// The same lines split into a hash of lower-cased "section/key" names, by hand.
void BM_RawHashLoad(benchmark::State &state)
{
    for (auto _ : state) {
        QHash<QString, QString> values;
        QString section;
        for (const QString &line : storeText().split(QStringLiteral("\r\n"))) {
            if (line.startsWith(QLatin1Char('['))) {
                // Drops both brackets: "[Forms]" has 7 characters, so mid(1, 5) leaves "Forms",
                // kept as "forms" for the keys that follow.
                section = line.mid(1, line.size() - 2).toLower();
                continue;
            }
            const int equals = line.indexOf(QLatin1Char('='));
            // Skips the blank line after each section, where indexOf gives -1, and a line with no
            // name before the sign.
            if (equals > 0)
                values.insert(section + QLatin1Char('/') + line.left(equals).toLower(), line.mid(equals + 1));
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * keyCount);
}
BENCHMARK(BM_RawHashLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
