#pragma once

#include "engine/DataSet.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class QLineEdit;

namespace Toolkit {

class DataGrid;

// The filter bar under a grid's rows: a box under each shown column. A row stays when, for
// every box filled, the column's text holds what the box holds, ignoring case. The bar filters
// the grid's dataset through its filter-record callback, chained after any callback the dataset
// had, so the list, tab and security filters in force keep applying; emptied or detached, it
// gives the dataset back its own callback and filtered state.
class GridFilterBar : public QWidget, private Engine::DataSetListener
{
    Q_OBJECT
public:
    explicit GridFilterBar(DataGrid *grid);
    ~GridFilterBar() override;

    // The text of a field's box, applied at once (typing applies after a short pause).
    void setText(const QString &fieldName, const QString &text);
    QString text(const QString &fieldName) const;
    void clear();
    // The dataset the grid shows now; the texts apply to it.
    void attach(Engine::DataSet *dataSet);
    QLineEdit *box(const QString &fieldName) const { return m_boxes.value(fieldName.toUpper()); }

    QSize sizeHint() const override;

private:
    void placeBoxes();
    void apply();
    void applyReported();
    void release();
    bool accepts(Engine::DataSet &row) const;
    void dataSetDestroyed(Engine::DataSet &dataSet) override;

    DataGrid *m_grid;
    QHash<QString, QString> m_texts;    // by field name in capitals
    QHash<QString, QLineEdit *> m_boxes; // the same keys
    QTimer m_typing;
    Engine::DataSet *m_dataSet = nullptr;
    Engine::DataSet::FilterEvent m_chained;
    bool m_installed = false;
    bool m_wasFiltered = false;
};

} // namespace Toolkit
