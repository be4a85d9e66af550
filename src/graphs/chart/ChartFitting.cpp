/*
 * Works out page size, label angle and pie positions from the arguments alone, keeping no state.
 */
#include "ChartFitting.h"

#include <QtGlobal>

#include <cmath>

namespace ChartFitting {

Paging fitPoints(int pointCount, int seriesCount, bool automatic, double maxPoints)
{
    if (!automatic)
        return {int(std::lround(maxPoints)), true};
    // Up to 60 points stay on one page. Beyond that the 60 are shared among the series: 100 points
    // in 3 series give 20 per page. qMax keeps a count of zero series from dividing by zero.
    if (pointCount <= AutoPointsPerPage)
        return {0, true};
    return {AutoPointsPerPage / qMax(1, seriesCount), false};
}

int labelAngle(int pointCount, int seriesCount, bool automatic, double angle)
{
    if (!automatic)
        return int(std::lround(angle));
    // Divided as double: 25 points in 2 series make 12.5 and turn the labels, where whole numbers
    // would give 12 and leave them level.
    return double(pointCount) / qMax(1, seriesCount) > 12 ? 90 : 0;
}

PiePlace pieLayout(int i, int count, QSize size, bool threeD, int titleWidth)
{
    const int columns = count <= 6 ? 2 : 3;
    // One or two pies share one row, 3 or 4 take two rows, 5 or 6 three rows of two, and more a
    // grid of 3 by 3.
    const int rows = columns == 3 ? 3 : count <= 2 ? 1 : count <= 4 ? 2 : 3;
    const int row = i / columns, column = i % columns;
    const int margin = threeD ? 30 : 70;
    static const int shifts[] = {12, 0, -12};
    const int shift = threeD ? shifts[qBound(0, row, 2)] : 0;
    const double rowHeight = double(size.height() - margin) / rows;
    const double columnWidth = double(size.width()) / columns;
    const int left = int(std::trunc(columnWidth * column + 30));
    const int top = int(std::trunc(margin + rowHeight * row + 30));
    const int right = int(std::trunc(columnWidth * column + columnWidth - 30));
    // Four flat pies on 400 by 470 pixels have cells of 200 by 200 below the margin of 70; pie 3
    // (row 1, column 1) spans 230 to 370 across and 300 to 440 down.
    const int bottom = int(std::trunc(rowHeight + rowHeight * row - 30 + margin));
    PiePlace place;
    place.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    place.title = QPoint(left + int(std::trunc((right - left - titleWidth) / 2.0)), bottom + shift + 12);
    return place;
}

} // namespace ChartFitting
