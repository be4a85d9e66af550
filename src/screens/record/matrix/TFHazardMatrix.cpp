/*
 * Shows a risk matrix as a grid of coloured cells and writes the picked cell's risk and axis
 * labels to a hazard or incident record. A button click goes through matrixClick, which creates
 * the window, lays it out with Execute, places it and runs it modally. A click on a cell calls
 * pick, which keeps the texts, shows any alert and accepts; only then does UpdateRiskItems change
 * the record. One shared pointer tracks the open window, so a second cannot be opened and other
 * code can close it.
 */
#include "TFHazardMatrix.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/MessageDialog.h"
#include "foundation/RiskMatrix.h"
#include "screens/record/FormSources.h"
#include "screens/record/RiskAlert.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "screens/record/window/TFSub.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

using RiskMatrix::Size;
constexpr int Cell = TFHazardMatrix::CellSize;
constexpr int TitleHeight = 20;   // the X title's line and the Y title's column
constexpr int LabelSpace = 70;    // the upright X labels above the grid, the Y labels beside it
// The title line and the labels together take 20 + 70 = 90 pixels, both to the left of the grid
// and above it.
constexpr int GridLeft = TitleHeight + LabelSpace;
constexpr int GridTop = TitleHeight + LabelSpace;
constexpr int GridSide = Size * Cell;
constexpr int HintHeight = 20;
constexpr int ButtonHeight = 26;
constexpr int Margin = 8;
// The full sizes are for a grid of Size by Size cells; layOut takes off the part a smaller matrix
// doesn't use.
constexpr int FullWidth = GridLeft + GridSide + Margin;
constexpr int FullHeight = GridTop + GridSide + Margin + HintHeight + ButtonHeight + Margin;

// The QPointer becomes null by itself when the window is deleted, so nobody has to reset it before
// the next window opens.
QPointer<TFHazardMatrix> &openMatrix()
{
    static QPointer<TFHazardMatrix> window;
    return window;
}

// A label written upright (bottom to top).
class UprightLabel : public QWidget
{
public:
    UprightLabel(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
    }
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The origin moves to the bottom left corner and the axes turn, so text runs upwards.
        // Width and height swap for the same reason: a label 20 wide and 65 high draws into a
        // rectangle 65 wide and 20 high.
        painter.translate(0, height());
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

// A cell's coloured shape; a mouse-up on it or on its text (which passes its clicks on) picks it.
class CellShape : public QFrame
{
public:
    CellShape(TFHazardMatrix &window, int column, int row, QWidget *parent)
        : QFrame(parent)
        , m_window(window)
        , m_column(column)
        , m_row(row)
    {
        setFrameShape(QFrame::Box);
        // Without this the Window colour set by fillColour would not be painted.
        setAutoFillBackground(true);
    }

protected:
    // Accepting the press stops it from travelling on to the dialog; the choice itself is made on
    // release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_window.pick(m_column, m_row);
    }

private:
    // The reference stays valid because the window is the shape's parent and deletes it.
    TFHazardMatrix &m_window;
    int m_column, m_row;
};

// UprightLabel has no Q_OBJECT macro, so it must be recognised with dynamic_cast; qobject_cast
// serves only for the plain QLabel.
QString labelText(const QWidget *label)
{
    if (const auto *upright = dynamic_cast<const UprightLabel *>(label))
        return upright->text();
    const auto *plain = qobject_cast<const QLabel *>(label);
    return plain ? plain->text() : QString();
}

void setLabelText(QWidget *label, const QString &text)
{
    if (auto *upright = dynamic_cast<UprightLabel *>(label))
        upright->setText(text);
    else if (auto *plain = qobject_cast<QLabel *>(label))
        plain->setText(text);
}

void fillColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // Changes a copy and sets it back, so the widget's other colour roles stay as they were.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

TFHazardMatrix::TFHazardMatrix(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FHazardMatrix"));
    setWindowTitle(QStringLiteral("Risk Matrix"));
    build();
    openMatrix() = this;
}

// Builds the widgets once for the largest grid, with empty texts; layOut then fills them and hides
// those a matrix doesn't use. They are all children of the dialog or of a cell, so Qt deletes them
// with it.
void TFHazardMatrix::build()
{
    m_border = new QFrame(this);
    static_cast<QFrame *>(m_border)->setFrameShape(QFrame::Box);
    m_border->setObjectName(QStringLiteral("shpBorder"));
    m_border->setGeometry(0, 0, FullWidth, FullHeight);
    m_xTitle = new QLabel(this);
    m_xTitle->setObjectName(QStringLiteral("lblXTitle"));
    static_cast<QLabel *>(m_xTitle)->setAlignment(Qt::AlignCenter);
    m_xTitle->setGeometry(GridLeft, 2, GridSide, TitleHeight);
    m_yTitle = new UprightLabel(QString(), this);
    m_yTitle->setObjectName(QStringLiteral("lblYTitle"));
    m_xAxis = new QFrame(this);
    static_cast<QFrame *>(m_xAxis)->setFrameShape(QFrame::HLine);
    m_xAxis->setObjectName(QStringLiteral("lineXAxis"));
    m_xAxis->setGeometry(GridLeft, GridTop - 2, GridSide, 2);
    m_yAxis = new QFrame(this);
    static_cast<QFrame *>(m_yAxis)->setFrameShape(QFrame::VLine);
    m_yAxis->setObjectName(QStringLiteral("lineYAxis"));
    m_yAxis->setGeometry(GridLeft - 2, GridTop, 2, GridSide);
    for (int i = 0; i < Size; ++i) {
        auto *x = new UprightLabel(QString(), this);
        x->setObjectName(QStringLiteral("lblX%1").arg(i + 1));
        x->setGeometry(GridLeft + i * Cell, TitleHeight, Cell, LabelSpace - 5);
        m_xLabels << x;
        auto *y = new QLabel(this);
        y->setObjectName(QStringLiteral("lblY%1").arg(i + 1));
        y->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        y->setGeometry(TitleHeight, GridTop + i * Cell, LabelSpace - 5, Cell);
        m_yLabels << y;
    }
    // The shapes and texts are added column by column, so a cell stands at column * Size + row.
    // RiskMatrix::cellIndex must count the same way, or picks and colours would land on the wrong
    // cells.
    for (int column = 0; column < Size; ++column)
        for (int row = 0; row < Size; ++row) {
            auto *shape = new CellShape(*this, column, row, this);
            shape->setObjectName(QStringLiteral("shpCell%1_%2").arg(column + 1).arg(row + 1));
            shape->setGeometry(GridLeft + column * Cell, GridTop + row * Cell, Cell, Cell);
            // The text is a child of its shape, so hiding the shape in layOut hides the text as
            // well.
            auto *text = new QLabel(shape);
            text->setObjectName(QStringLiteral("lblCell%1_%2").arg(column + 1).arg(row + 1));
            text->setAlignment(Qt::AlignCenter);
            text->setGeometry(4, 4, Cell - 8, Cell - 8);
            m_shapes << shape;
            m_texts << text;
        }
    m_hint = new QLabel(QStringLiteral("Select a Risk cell"), this);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setGeometry(Margin, GridTop + GridSide + Margin, GridLeft + GridSide - 2 * Margin, HintHeight);
    m_cancel = new QPushButton(QStringLiteral("  &Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(FullWidth - Margin - 90, GridTop + GridSide + Margin + HintHeight, 90, ButtonHeight);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(FullWidth, FullHeight);
}

void TFHazardMatrix::Execute(Engine::DataSet &table, const TMatrix &matrix)
{
    Q_UNUSED(table)
    m_matrix = &matrix;
    // Items count from 1: the first is the field for the X label and the second the field for the
    // Y label. Either may be empty, and UpdateRiskItems then leaves it out.
    m_xField = RiskMatrix::item(matrix.XYFields, 1);
    m_yField = RiskMatrix::item(matrix.XYFields, 2);
    layOut(matrix);
}

void TFHazardMatrix::layOut(const TMatrix &matrix)
{
    static_cast<QLabel *>(m_xTitle)->setText(RiskMatrix::item(matrix.XYLabels, 1));
    static_cast<UprightLabel *>(m_yTitle)->setText(RiskMatrix::item(matrix.XYLabels, 2));
    // A matrix with a size of 0 or less still shows one column or row, and one larger than the
    // grid is cut to Size.
    const int columns = std::clamp(matrix.X, 1, Size);
    const int rows = std::clamp(matrix.Y, 1, Size);
    for (int i = 0; i < Size; ++i) {
        setLabelText(m_xLabels.at(i), RiskMatrix::item(matrix.XYValues, i + 1));
        // XYValues holds the X labels first and then the Y labels, with Size places reserved for
        // each. The first Y label is therefore item Size + 1, even if the matrix has fewer
        // columns.
        setLabelText(m_yLabels.at(i), RiskMatrix::item(matrix.XYValues, Size + i + 1));
        m_xLabels.at(i)->setVisible(i < columns);
        m_yLabels.at(i)->setVisible(i < rows);
    }
    for (int column = 0; column < Size; ++column)
        for (int row = 0; row < Size; ++row) {
            const int at = RiskMatrix::cellIndex(column, row);
            QWidget *shape = m_shapes.at(at);
            auto *text = static_cast<QLabel *>(m_texts.at(at));
            // The cell index counts from 0 and the items from 1, hence at + 1.
            text->setText(RiskMatrix::item(matrix.Cell, at + 1));
            fillColour(shape, QPalette::Window, RiskMatrix::cellColour(matrix, column, row));
            fillColour(text, QPalette::WindowText, RiskMatrix::fontColour(matrix, column, row));
            shape->setVisible(column < columns && row < rows);
        }
    // The window narrows and shortens by the columns and rows not used.
    const int narrower = columns < Size ? (Size - columns) * Cell - 2 : 0;
    // With two rows unused, the window is 2 * Cell - 2 pixels lower; with the full number of rows
    // nothing is taken off.
    const int lower = rows < Size ? (Size - rows) * Cell - 2 : 0;
    // The sizes are worked out from the full-size constants and not from the current geometry, so
    // laying out again does not shrink the window further.
    m_xTitle->setGeometry(GridLeft, 2, GridSide - narrower, TitleHeight);
    m_xAxis->setGeometry(GridLeft, GridTop - 2, GridSide - narrower, 2);
    m_yAxis->setGeometry(GridLeft - 2, GridTop, 2, GridSide - lower);
    m_border->setGeometry(0, 0, FullWidth - narrower, FullHeight - lower);
    m_hint->move(m_hint->x(), GridTop + GridSide + Margin - lower);
    m_cancel->move(FullWidth - narrower - Margin - m_cancel->width(), GridTop + GridSide + Margin + HintHeight - lower);
    const QFontMetrics metrics(m_yTitle->font());
    // The minimum of 10 keeps a usable size when the title is empty.
    const int titleLength = std::max(metrics.horizontalAdvance(labelText(m_yTitle)) + 4, 10);
    const int yTitleTop = m_xAxis->y() + m_xTitle->width() / 2 - titleLength / 2;
    m_yTitle->setGeometry(2, std::max(yTitleTop, GridTop), TitleHeight - 2, titleLength);
    setFixedSize(FullWidth - narrower, FullHeight - lower);
}

void TFHazardMatrix::pick(int column, int row)
{
    if (column < 0 || column >= Size || row < 0 || row >= Size)
        return;
    // The labels are read from the widgets, so the record gets exactly the texts the user saw.
    m_chosenX = labelText(m_xLabels.at(column));
    m_chosenY = labelText(m_yLabels.at(row));
    m_chosenRisk = static_cast<QLabel *>(m_texts.at(RiskMatrix::cellIndex(column, row)))->text();
    setResult(QDialog::Accepted);
    // The alert shows before the window closes.
    if (m_matrix)
        Custom::ShowRiskAlert(m_chosenRisk, *m_matrix);
    // Ends the exec() in matrixClick, which then writes the kept texts to the record.
    accept();
}

void TFHazardMatrix::UpdateRiskItems(Engine::DataSet &table)
{
    // A row already in Edit or Insert is used as it is. The changes are not posted here, so the
    // user can still cancel them with the rest of the record.
    if (table.state() == Engine::DataSetState::Browse)
        table.edit();
    table.fieldByName(QStringLiteral("Risk"))->setAsString(m_chosenRisk);
    if (!m_xField.isEmpty())
        table.fieldByName(m_xField)->setAsString(m_chosenX);
    if (!m_yField.isEmpty())
        table.fieldByName(m_yField)->setAsString(m_chosenY);
}

TFHazardMatrix *TFHazardMatrix::openWindow()
{
    return openMatrix().data();
}

namespace Custom {

bool IsAlertRisk(const QString &riskText, const TMatrix &matrix)
{
    if (!matrix.UseAlertRisks)
        return false;
    // The list is split at semicolons, and the comparison is exact in case and spaces:
    // "High;Extreme" matches "Extreme" but not "extreme".
    const QStringList items = matrix.AlertRisks.split(QLatin1Char(';'));
    const auto compared = std::count_if(items.begin(), items.end(), [](const QString &item) { return !item.isEmpty(); });
    for (qsizetype i = 0; i < compared && i < items.size(); ++i)
        if (items.at(i) == riskText)
            return true;
    return false;
}

void ShowRiskAlert(const QString &riskText, const TMatrix &matrix)
{
    if (!IsAlertRisk(riskText, matrix))
        return;
    // The dialog needs a variable for its answer, but an alert has nothing to ask, so it is
    // ignored.
    QVariant unused;
    TovrinCommon::DisplayDialog(10, QStringLiteral("Alert"), matrix.AlertMessage, QString(), QString(), false, unused);
}

namespace {

void matrixClick(QWidget &button, const QString &tableName, TMatrix &matrix)
{
    Engine::DataSet *table = RecordForms::formDataSet(tableName);
    // Checking for an open window makes a second click harmless, and an inactive table has no row
    // to write to.
    if (!table || !table->isActive() || TFHazardMatrix::openWindow())
        return;
    auto *window = new TFHazardMatrix(button.window());
    // Must come before the move, which needs the final width that layOut sets.
    window->Execute(*table, matrix);
    // Right edge at the button's left edge, top at the page control's top.
    const QPoint buttonLeft = button.mapToGlobal(QPoint(0, 0));
    const TFSub *record = TFSub::instance();
    // Without a record window the top of the button is used instead of the top of the pages.
    const QWidget *pages = record ? static_cast<const QWidget *>(record->pageControl()) : nullptr;
    const int top = pages ? pages->mapToGlobal(QPoint(0, 0)).y() : buttonLeft.y();
    window->move(buttonLeft.x() - window->width(), top);
    // The window is deleted only after this, because UpdateRiskItems reads the choice from it.
    // Cancelling leaves the record unchanged.
    if (window->exec() == QDialog::Accepted)
        window->UpdateRiskItems(*table);
    delete window;
}

} // namespace

void HazardMatrixClick(QWidget &button)
{
    matrixClick(button, QStringLiteral("THazard"), HazardMatrix());
}

void IncidentMatrixClick(QWidget &button)
{
    matrixClick(button, QStringLiteral("TIncident"), IncidentMatrix());
}

// Has to run once before the alert and the closing routine can be used through their hooks; until
// then neither leads to this code.
void installRiskMatrix()
{
    installRiskAlert([](const QString &riskText, RiskMatrixOf matrix) {
        ShowRiskAlert(riskText, matrix == RiskMatrixOf::Hazard ? HazardMatrix() : IncidentMatrix());
    });
    RecordWindowRoutines::instance().RiskMatrixClose = [] {
        // Rejecting makes the exec() in matrixClick return without a choice, so nothing is written
        // and matrixClick itself deletes the window.
        if (TFHazardMatrix *window = TFHazardMatrix::openWindow())
            window->reject();
    };
}

} // namespace Custom
