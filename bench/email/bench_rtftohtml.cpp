// The rich-text body of a mail: RtfToHtml of a 1 MB document beside reading the same document
// into its paragraphs and runs alone (the conversion should cost at most twice the reading).

#include "email/send/RtfToHtml.h"
#include "shared/RtfReader.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of paragraphs with changing fonts, colours, styles, indents and bullets.
QString document()
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                                 "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}");
    for (int i = 0; rtf.size() < 1'000'000; ++i) {
        rtf += (i % 5 == 0) ? QStringLiteral("\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}\\fi-360\\li720 ")
                            : QStringLiteral("\\pard\\qc ");
        rtf += QStringLiteral("\\f%1\\fs%2\\cf%3 Employee %4 <starts> on Monday & \\b stays\\b0  for \\i two\\i0  weeks.\\par\n")
                   .arg(i % 2)
                   .arg(20 + 2 * (i % 4))
                   .arg(i % 3)
                   .arg(i);
    }
    return rtf + u'}';
}

const QString &source()
{
    static const QString rtf = document();
    return rtf;
}

void BM_RtfToHtml(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfToHtml(source()));
    state.counters["MB"] = double(source().size()) / 1e6;
}
BENCHMARK(BM_RtfToHtml)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfReader::document(source()));
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
