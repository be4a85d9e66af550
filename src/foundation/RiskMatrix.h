#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class MemIniFile;

// A risk matrix of up to 10 columns (the X axis) by 10 rows (the Y axis). Its lists are
// ";"-separated and read by position; the 100 cell items run down the first column, then down
// the second, and so on.
struct TMatrix
{
    QString Prefix; // "hzd" or "inc": the first part of every key
    QString XYFields;
    QString XYLabels;
    QString XYValues;
    QString Cell;
    QString CellFont;
    QString CellColour;
    int X = 5;
    int Y = 5;
    bool Enabled = false;
    bool UseAlertRisks = false;
    QString AlertRisks;
    QString AlertMessage;
};

// The two program-wide definitions, from start to end of the program.
TMatrix &HazardMatrix();
TMatrix &IncidentMatrix();

namespace RiskMatrix {

inline constexpr int Size = 10;

// Item k (1-based) of a cell list belongs to column (k-1) div 10 and row (k-1) mod 10.
constexpr int cellIndex(int column, int row) { return column * Size + row; }

// The n-th item (1-based) of a ";" list, empty items counted.
QString item(const QString &list, int n);
// The list padded or cut to count items.
QStringList items(const QString &list, int count);

// The record fields the axes may name: Category, Category2 ... (to 4 for hazards, 9 for incidents).
QStringList axisFields(const QString &prefix);

// Colours of a cell; an empty or unreadable item gives white (cell) or black (font).
QColor cellColour(const TMatrix &matrix, int column, int row);
QColor fontColour(const TMatrix &matrix, int column, int row);

// Custom.LoadRiskMatrix: every field but Prefix from the options, with the defaults.
void LoadRiskMatrix(TMatrix &matrix, const MemIniFile &options);
// The keys the editor writes (all but the enabled flag and, in a copy, the fields).
void WriteMatrixKeys(const TMatrix &matrix, MemIniFile &options, bool withFields = true);
// TFOptionCustom.CopyMatrix: the definition of source into target (Prefix, XYFields and Enabled
// of target kept), and target's keys written.
void CopyMatrix(const TMatrix &source, TMatrix &target, MemIniFile &options);

} // namespace RiskMatrix
