#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// How a drawn chart is fitted: the points per page and the x-axis label angle after a run, and
// where each of up to nine pies of one chart sits.
namespace ChartFitting {

inline constexpr int AutoPointsPerPage = 60;
inline constexpr int MaximumPies = 9;

struct Paging
{
    int pointsPerPage = 0;    // 0: no paging
    bool scaleLastPage = true; // the last page scaled like the others
};
// FitPointsAndLabels' paging: automatic, or the user's points per page (rounded).
Paging fitPoints(int pointCount, int seriesCount, bool automatic, double maxPoints);
// ... and its label angle: vertical when a series has more than 12 points, or the user's angle.
int labelAngle(int pointCount, int seriesCount, bool automatic, double angle);

struct PiePlace
{
    QRect rect;    // where the pie is drawn
    QPoint title;  // the top left of its title
};
// Pie i of count on a chart of size, titled by a text of titleWidth pixels; 3D charts keep a
// smaller margin and shift the titles of the first and last rows.
PiePlace pieLayout(int i, int count, QSize size, bool threeD, int titleWidth);

} // namespace ChartFitting
