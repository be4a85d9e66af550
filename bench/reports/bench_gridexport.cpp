// The grid export's text and xlsx files beside the same strings written straight out.
#include "reports/export/GridFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int Rows = 20000, Columns = 10;

// Made on the first call and shared by the four benchmarks, so each writes the same 200,000
// strings. Row 3, column 7 holds Value 3.7.
const GridExport::GridTable &grid()
{
    static const GridExport::GridTable table = [] {
        GridExport::GridTable t;
        for (int c = 0; c < Columns; ++c) {
            t.captions << QStringLiteral("Column %1").arg(c);
            t.fields << QStringLiteral("Field%1").arg(c);
        }
        for (int r = 0; r < Rows; ++r) {
            QStringList row;
            for (int c = 0; c < Columns; ++c)
                row << QStringLiteral("Value %1.%2").arg(r).arg(c);
            t.rows << row;
        }
        return t;
    }();
    return table;
}

void BM_GridText(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.txt"));
    for (auto _ : state)
        GridExport::writeText(grid(), file);
}
BENCHMARK(BM_GridText)->Unit(benchmark::kMillisecond);

void BM_RawTextStream(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("raw.txt"));
    for (auto _ : state) {
        QFile file(name);
        // Opened without the Text flag, so the line ends written below reach the file as they are
        // on any platform.
        file.open(QIODevice::WriteOnly);
        // Declared after the file and so destroyed before it: the stream flushes its buffer while
        // the file is still open, and both steps fall inside the timed pass.
        QTextStream out(&file);
        out << grid().captions.join(QLatin1Char('\t')) << "\r\n\r\n";
        for (const QStringList &row : grid().rows) {
            // A tab goes before each value but the first, and a caret after each one, so two
            // values a and b come out as a^, tab, b^.
            for (qsizetype c = 0; c < row.size(); ++c)
                out << (c ? "\t" : "") << row.at(c) << '^';
            out << "\r\n";
        }
    }
}
BENCHMARK(BM_RawTextStream)->Unit(benchmark::kMillisecond);

void BM_GridXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : state)
        GridExport::writeXlsx(grid(), file);
}
BENCHMARK(BM_GridXlsx)->Unit(benchmark::kMillisecond);

void BM_RawXlsxWriter(benchmark::State &state)
{
    QTemporaryDir dir;
    // The library takes a plain C string, so the path is kept in a byte array that lives through
    // all the passes.
    const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("raw.xlsx")));
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(name.constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (int c = 0; c < Columns; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), grid().captions.at(c).toUtf8().constData(), nullptr);
        // Shifted down by one row, as row 0 holds the captions. The UTF-8 text is a temporary that
        // lasts until the call returns, which is enough because the library keeps its own copy.
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c)
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       grid().rows.at(r).at(c).toUtf8().constData(), nullptr);
        // This call writes the file and frees the workbook; without it the pass would only measure
        // filling memory.
        workbook_close(book);
    }
}
BENCHMARK(BM_RawXlsxWriter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
