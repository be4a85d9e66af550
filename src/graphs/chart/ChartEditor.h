#pragma once

#include <QDialog>

class QChart;
class QCheckBox;
class QLineEdit;
class QTableWidget;

// The "Chart Editor": the title, the legend, the series colours and the value axis format of a
// drawn chart, applied when accepted.
class ChartEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ChartEditor(QChart *chart, QWidget *parent = nullptr);

    // Writes the dialog's values to the chart.
    void apply();

private:
    void chooseColour(int row);

    QChart *m_chart;
    QLineEdit *m_title = nullptr;
    QCheckBox *m_legend = nullptr;
    QTableWidget *m_series = nullptr;
    QLineEdit *m_axisFormat = nullptr;
};
