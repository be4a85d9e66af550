/*
 * Holds the hazard and incident matrices and moves them between memory and the options. Each
 * option key is the matrix's Prefix followed by a fixed name, so the same load, write and copy
 * routines serve both. Lists stay in memory as the stored text and are cut up when an item is
 * asked for, as the colour functions do for a single cell. CopyMatrix updates the target in memory
 * and then writes its keys.
 */
#include "RiskMatrix.h"

#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "toolkit/GridColours.h"

namespace {

TMatrix withPrefix(const char *prefix)
{
    TMatrix made;
    made.Prefix = QLatin1String(prefix);
    return made;
}

} // namespace

TMatrix &HazardMatrix()
{
    static TMatrix matrix = withPrefix("hzd");
    return matrix;
}

TMatrix &IncidentMatrix()
{
    static TMatrix matrix = withPrefix("inc");
    return matrix;
}

namespace RiskMatrix {

namespace {

QString key(const TMatrix &matrix, const char *name)
{
    return matrix.Prefix + QLatin1String(name);
}

QColor colourItem(const QString &list, int column, int row, const QColor &empty)
{
    // cellIndex counts from 0 and item from 1, hence the + 1: column 2, row 3 is index 23, the
    // 24th item.
    const QString text = item(list, cellIndex(column, row) + 1);
    bool ok = false;
    const QColor colour = text.isEmpty() ? QColor() : Toolkit::colourFromText(text, &ok);
    return ok ? colour : empty;
}

} // namespace

QString item(const QString &list, int n)
{
    // n must be at least 1, since section counts negative positions from the right and 0 would
    // return the last item. Past the end the result is empty.
    return list.section(QLatin1Char(';'), n - 1, n - 1);
}

QStringList items(const QString &list, int count)
{
    QStringList result = list.split(QLatin1Char(';'));
    while (result.size() < count)
        result.append(QString());
    return result.mid(0, count);
}

QStringList axisFields(const QString &prefix)
{
    QStringList fields{QStringLiteral("Category")};
    const int last = prefix == QLatin1String("inc") ? 9 : 4;
    for (int n = 2; n <= last; ++n)
        fields << QStringLiteral("Category%1").arg(n);
    return fields;
}

QColor cellColour(const TMatrix &matrix, int column, int row)
{
    return colourItem(matrix.CellColour, column, row, Qt::white);
}

QColor fontColour(const TMatrix &matrix, int column, int row)
{
    return colourItem(matrix.CellFont, column, row, Qt::black);
}

void LoadRiskMatrix(TMatrix &matrix, const MemIniFile &options)
{
    auto text = [&](const char *name) { return OptionValues::text(options, key(matrix, name)); };
    // Clamped to 1..10 while still 64 bits wide, so a huge stored number becomes 10 instead of
    // wrapping when narrowed to int; 0 becomes 1.
    auto count = [&](const char *name) { return int(qBound<qint64>(1, OptionValues::integer(options, key(matrix, name)), qint64(Size))); };
    matrix.Enabled = OptionValues::boolean(options, key(matrix, "MatrixEnabled"));
    matrix.X = count("MatrixX");
    matrix.Y = count("MatrixY");
    matrix.XYFields = text("MatrixXYFields");
    matrix.XYLabels = text("MatrixXYLabels");
    matrix.XYValues = text("MatrixXYValues");
    matrix.Cell = text("MatrixCell");
    matrix.CellFont = text("MatrixCellFont");
    matrix.CellColour = text("MatrixCellColour");
    matrix.UseAlertRisks = OptionValues::boolean(options, key(matrix, "UseAlertRisks"));
    matrix.AlertRisks = text("AlertRisks");
    matrix.AlertMessage = text("AlertMessage");
}

void WriteMatrixKeys(const TMatrix &matrix, MemIniFile &options, bool withFields)
{
    auto setText = [&](const char *name, const QString &value) { OptionValues::setText(options, key(matrix, name), value); };
    OptionValues::setInteger(options, key(matrix, "MatrixX"), matrix.X);
    OptionValues::setInteger(options, key(matrix, "MatrixY"), matrix.Y);
    // When the fields are left out, their stored key keeps its old value.
    if (withFields)
        setText("MatrixXYFields", matrix.XYFields);
    setText("MatrixXYLabels", matrix.XYLabels);
    setText("MatrixXYValues", matrix.XYValues);
    setText("MatrixCell", matrix.Cell);
    setText("MatrixCellFont", matrix.CellFont);
    setText("MatrixCellColour", matrix.CellColour);
    OptionValues::setBoolean(options, key(matrix, "UseAlertRisks"), matrix.UseAlertRisks);
    setText("AlertRisks", matrix.AlertRisks);
    setText("AlertMessage", matrix.AlertMessage);
}

void CopyMatrix(const TMatrix &source, TMatrix &target, MemIniFile &options)
{
    // The new definition is put together aside, because the three values the target keeps must be
    // read before the target is overwritten.
    TMatrix copy = source;
    copy.Prefix = target.Prefix;
    copy.XYFields = target.XYFields;
    copy.Enabled = target.Enabled;
    target = copy;
    WriteMatrixKeys(target, options, false);
}

} // namespace RiskMatrix
