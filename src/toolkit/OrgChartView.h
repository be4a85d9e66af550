#pragma once

#include <QHash>
#include <QRect>
#include <QScrollArea>

class QPainter;
class QPrinter;

namespace Toolkit {

class DataSource;
class DataTreeModel;

// The organisation chart of a tree of records: one box per node, captioned with a field, and
// lines from each box to its children, top-down or, rotated, left to right. A click on a box
// moves to its record. The chart prints on one page per sheet, scaled to fit.
class OrgChartView : public QScrollArea
{
    Q_OBJECT
public:
    explicit OrgChartView(QWidget *parent = nullptr);
    ~OrgChartView() override;

    void setDataSource(DataSource *source);
    DataTreeModel *treeModel() const { return m_model; }
    void setKeyFields(const QString &keyField, const QString &parentField);
    void setCaptionField(const QString &field);

    bool isRotated() const { return m_rotated; }
    void setRotated(bool rotated);
    // Zoom to fit the view.
    bool autoFit() const { return m_autoFit; }
    void setAutoFit(bool on);
    void expandAll();
    void collapseAll();

    // Box of a node in chart coordinates (unscaled); invalid when not shown.
    QRect boxOf(qint64 code) const { return m_boxes.value(code); }
    QSize chartSize() const { return m_size; }
    void paintChart(QPainter &painter, qreal scale) const;
    QImage renderChart() const;
    void print(QPrinter &printer) const;

private:
    class Canvas;
    friend class Canvas;
    void relayout();
    int placeSubtree(qint64 code, int depth, int offset);
    QString captionOf(qint64 code) const;
    qint64 codeAt(const QPoint &chartPoint) const;
    qreal scale() const;

    DataTreeModel *m_model = nullptr;
    Canvas *m_canvas;
    QString m_captionField = QStringLiteral("Name");
    QHash<qint64, QRect> m_boxes;
    QHash<qint64, bool> m_collapsed;
    QSize m_size;
    bool m_rotated = false;
    bool m_autoFit = false;
};

} // namespace Toolkit
