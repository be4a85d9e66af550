#pragma once

#include <QColor>
#include <QDialog>
#include <QLineEdit>
#include <array>

class QCheckBox;
class QComboBox;
class QSpinBox;
struct TMatrix;

namespace Admin {

// "Risk Matrix Definition": the counts, the axis fields and titles, the labels, the 10 x 10
// cells with their colours and the alert of one risk matrix. Closing it, by any means, writes
// the definition back into the record and its keys.
class TFHazardMatrixSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Size = 10;

    explicit TFHazardMatrixSetup(QWidget *parent = nullptr);

    // Fills the editor from the record it then writes back to.
    void Execute(TMatrix &matrix);

    QLineEdit *cell(int column, int row) const { return m_cells[column * Size + row]; }
    QLineEdit *xLabel(int n) const { return m_xLabels[n]; }
    QLineEdit *yLabel(int n) const { return m_yLabels[n]; }
    QSpinBox *xCount() const { return m_xCount; }
    QSpinBox *yCount() const { return m_yCount; }
    QCheckBox *useFieldX() const { return m_useField[0]; }
    QCheckBox *useFieldY() const { return m_useField[1]; }
    QComboBox *fieldX() const { return m_fields[0]; }
    QComboBox *fieldY() const { return m_fields[1]; }
    // The working colours of a cell.
    QColor cellColour(int column, int row) const { return m_cellColours[column * Size + row]; }
    QColor fontColour(int column, int row) const { return m_fontColours[column * Size + row]; }
    void setCellColour(int index, const QColor &colour);
    void setFontColour(int index, const QColor &colour);
    int lastCell() const { return m_lastCell; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyCounts();
    void paintCell(int index);
    void chooseColour(int index, bool font);
    void writeBack();

    TMatrix *m_matrix = nullptr;
    QSpinBox *m_xCount;
    QSpinBox *m_yCount;
    std::array<QCheckBox *, 2> m_useField{};
    std::array<QComboBox *, 2> m_fields{};
    std::array<QLineEdit *, 3> m_titles{};
    std::array<QLineEdit *, Size> m_xLabels{};
    std::array<QLineEdit *, Size> m_yLabels{};
    std::array<QLineEdit *, Size * Size> m_cells{};
    std::array<QColor, Size * Size> m_cellColours{};
    std::array<QColor, Size * Size> m_fontColours{};
    QCheckBox *m_useAlert;
    QLineEdit *m_alertRisks;
    QLineEdit *m_alertMessage;
    int m_lastCell = 0;
    bool m_silent = false;
};

// A narrow edit that shows its text upright while it has no focus.
class UprightEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return {26, 110}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Admin
