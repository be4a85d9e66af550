#pragma once

#include <QDialog>
#include <QList>

struct TMatrix;
class QLabel;
class QPushButton;

namespace Engine {
class DataSet;
}

// The risk matrix window: the cells of a hazard or incident risk matrix under their X and Y
// labels; a click on a cell (its coloured shape or its text) picks the cell's risk and labels and
// closes the window with OK, after the risk alert.
class TFHazardMatrix : public QDialog
{
    Q_OBJECT
public:
    static constexpr int CellSize = 36;

    explicit TFHazardMatrix(QWidget *parent = nullptr);

    // Lays the window out for the matrix; the record table is the one the pick is written to.
    void Execute(Engine::DataSet &table, const TMatrix &matrix);
    // The chosen risk into Risk and the labels into the matrix's X and Y fields (when named); the
    // table is put into edit, the record window posts it later.
    void UpdateRiskItems(Engine::DataSet &table);

    // Picks the cell, as a mouse-up on it does.
    void pick(int column, int row);

    QString chosenX() const { return m_chosenX; }
    QString chosenY() const { return m_chosenY; }
    QString chosenRisk() const { return m_chosenRisk; }
    QString xField() const { return m_xField; }
    QString yField() const { return m_yField; }

    // The open matrix window, if any (the hazard form closes it when its page changes).
    static TFHazardMatrix *openWindow();

private:
    void build();
    void layOut(const TMatrix &matrix);

    const TMatrix *m_matrix = nullptr;
    QString m_xField, m_yField;
    QString m_chosenX, m_chosenY, m_chosenRisk;
    QWidget *m_xTitle = nullptr;
    QWidget *m_yTitle = nullptr;
    QWidget *m_xAxis = nullptr;
    QWidget *m_yAxis = nullptr;
    QWidget *m_border = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QWidget *> m_xLabels, m_yLabels;
    QList<QWidget *> m_shapes, m_texts; // by column * 10 + row
};

namespace Custom {

enum class RiskMatrixOf;

// The risk alert: the matrix's alert list (";" items, as many compared in order as the list has
// non-empty items) holds the risk text exactly; then the alert box shows the matrix's message.
bool IsAlertRisk(const QString &riskText, const TMatrix &matrix);
void ShowRiskAlert(const QString &riskText, const TMatrix &matrix);

// The risk-matrix buttons of the hazard and incident forms.
void HazardMatrixClick(QWidget &button);
void IncidentMatrixClick(QWidget &button);

// Installs the risk alert and the record window's closing of an open matrix window.
void installRiskMatrix();

} // namespace Custom
