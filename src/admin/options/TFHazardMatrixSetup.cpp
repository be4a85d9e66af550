/*
 * Edits one risk matrix in a dialog. Execute copies the record into the controls and into two
 * arrays of working colours, applyCounts enables the part of the 10 x 10 grid in use, and done
 * calls writeBack to store everything in the record and its option keys. Labels, cells and colours
 * travel as ';' separated lists, so position alone identifies an item. Cells, texts and colours
 * share one index, column * 10 + row. Execute keeps a pointer to the caller's record, which must
 * therefore outlive the editing.
 */
#include "TFHazardMatrixSetup.h"

#include "foundation/RiskMatrix.h"
#include "foundation/OptionsStore.h"
#include "platform/ScopedValue.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/GridColours.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Admin {

namespace {

// A ";" would shift every later item of the stored list.
QValidator *itemValidator(QObject *parent)
{
    // The pattern has to match the whole text, so a single ';' anywhere makes it invalid and the
    // edit refuses the input.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), parent);
}

// The default length is QLineEdit's own limit, so only callers that pass a length restrict the
// text further.
QLineEdit *itemEdit(QWidget *parent, const QString &name, int maxLength = 32767)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setValidator(itemValidator(edit));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// With focus the normal horizontal drawing is used, so that the cursor and selection appear where
// the edit handles them. Without focus the frame and text are drawn by hand.
void UprightEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), isEnabled() ? palette().base() : palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, so it
    // is shrunk to keep the right and lower edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // Moving the origin to the lower left corner and turning by -90 degrees makes x run upwards.
    // In a widget 56 wide and 110 high the text gets a strip 102 long and 56 across, starting 4
    // pixels above the lower edge.
    painter.translate(0, height());
    painter.rotate(-90);
    painter.drawText(QRect(4, 0, height() - 8, width()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// Builds all controls at full size once; later changes of the counts only enable or disable them.
// The object names count from 1 while the arrays count from 0.
TFHazardMatrixSetup::TFHazardMatrixSetup(QWidget *parent)
    : QDialog(parent)
    , m_xCount(new QSpinBox(this))
    , m_yCount(new QSpinBox(this))
    , m_useAlert(new QCheckBox(QStringLiteral("Alert on Risk Rating of"), this))
    , m_alertRisks(new QLineEdit(this))
    , m_alertMessage(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FHazardMatrixSetup"));
    setWindowTitle(QStringLiteral("Risk Matrix Definition"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGroupBox(this);
    auto *topGrid = new QGridLayout(top);
    const char *axes[] = {"X", "Y"};
    QSpinBox *counts[] = {m_xCount, m_yCount};
    for (int axis = 0; axis < 2; ++axis) {
        counts[axis]->setObjectName(QStringLiteral("spn%1Count").arg(QLatin1String(axes[axis])));
        // Set before valueChanged is connected: the range lifts the spin box from 0 to 1, and
        // applyCounts would run before the labels and cells exist.
        counts[axis]->setRange(1, Size);
        m_useField[axis] = new QCheckBox(QStringLiteral("Use Field?"), top);
        m_useField[axis]->setObjectName(QStringLiteral("chkUseField%1").arg(QLatin1String(axes[axis])));
        m_fields[axis] = new QComboBox(top);
        m_fields[axis]->setObjectName(QStringLiteral("cboField%1").arg(QLatin1String(axes[axis])));
        m_titles[axis] = itemEdit(top, QStringLiteral("edtTitle%1").arg(QLatin1String(axes[axis])));
        topGrid->addWidget(new QLabel(QStringLiteral("%1-axis entries").arg(QLatin1String(axes[axis])), top), axis, 0);
        topGrid->addWidget(counts[axis], axis, 1);
        topGrid->addWidget(m_useField[axis], axis, 2);
        topGrid->addWidget(m_fields[axis], axis, 3);
        topGrid->addWidget(new QLabel(QStringLiteral("Title"), top), axis, 4);
        topGrid->addWidget(m_titles[axis], axis, 5);
        connect(m_useField[axis], &QCheckBox::toggled, m_fields[axis], &QWidget::setEnabled);
        connect(counts[axis], &QSpinBox::valueChanged, this, [this] {
            if (!m_silent)
                applyCounts();
        });
    }
    // The third title belongs to the cell value and has no axis of its own; it becomes the third
    // item of XYLabels.
    m_titles[2] = itemEdit(top, QStringLiteral("edtTitleValue"));
    topGrid->addWidget(new QLabel(QStringLiteral("Cell Value"), top), 2, 0);
    topGrid->addWidget(new QLabel(QStringLiteral("Title"), top), 2, 4);
    topGrid->addWidget(m_titles[2], 2, 5);
    layout->addWidget(top);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (int n = 0; n < Size; ++n) {
        auto *label = new UprightEdit(this);
        label->setObjectName(QStringLiteral("edtXLabel%1").arg(n + 1));
        label->setMaxLength(50);
        label->setValidator(itemValidator(label));
        label->setFixedWidth(56);
        m_xLabels[n] = label;
        grid->addWidget(label, 0, n + 1, Qt::AlignHCenter);
        m_yLabels[n] = itemEdit(this, QStringLiteral("edtYLabel%1").arg(n + 1), 50);
        m_yLabels[n]->setFixedWidth(120);
        grid->addWidget(m_yLabels[n], n + 1, 0);
    }
    // The column is the outer loop, so the default tab order runs down each column. Column 2, row
    // 3 (from 0) is stored at index 23, is named edtCell3_4 and sits at grid row 4, column 3,
    // because row 0 and column 0 hold the labels.
    for (int column = 0; column < Size; ++column) {
        for (int row = 0; row < Size; ++row) {
            QLineEdit *edit = itemEdit(this, QStringLiteral("edtCell%1_%2").arg(column + 1).arg(row + 1));
            edit->setFixedWidth(56);
            edit->setAlignment(Qt::AlignCenter);
            edit->setAutoFillBackground(true);
            edit->setContextMenuPolicy(Qt::DefaultContextMenu);
            // The filter lets the dialog note which cell last had the focus and replace the cell's
            // context menu.
            edit->installEventFilter(this);
            m_cells[column * Size + row] = edit;
            grid->addWidget(edit, row + 1, column + 1);
        }
    }
    layout->addLayout(grid);

    auto *hintRow = new QHBoxLayout;
    auto *hint = new QLabel(QStringLiteral("Click on icons or right-click within cells to change cell colour and font colour"), this);
    hintRow->addWidget(hint);
    auto *cellButton = new QToolButton(this);
    cellButton->setObjectName(QStringLiteral("btnCellColour"));
    cellButton->setToolTip(QStringLiteral("Cell Colour"));
    cellButton->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    auto *fontButton = new QToolButton(this);
    fontButton->setObjectName(QStringLiteral("btnFontColour"));
    fontButton->setToolTip(QStringLiteral("Font Colour"));
    fontButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    hintRow->addWidget(cellButton);
    hintRow->addWidget(fontButton);
    hintRow->addStretch();
    layout->addLayout(hintRow);
    // Both buttons act on the cell that last received the focus, or on cell 0 when none has since
    // Execute.
    connect(cellButton, &QToolButton::clicked, this, [this] { chooseColour(m_lastCell, false); });
    connect(fontButton, &QToolButton::clicked, this, [this] { chooseColour(m_lastCell, true); });

    auto *alert = new QGroupBox(this);
    auto *alertGrid = new QGridLayout(alert);
    m_useAlert->setObjectName(QStringLiteral("chkUseAlertRisks"));
    // The two alert edits get no ';' validator, because writeBack stores each text whole and not
    // as a list item.
    m_alertRisks->setObjectName(QStringLiteral("edtAlertRisks"));
    m_alertMessage->setObjectName(QStringLiteral("edtAlertMessage"));
    alertGrid->addWidget(m_useAlert, 0, 0);
    alertGrid->addWidget(m_alertRisks, 0, 1);
    alertGrid->addWidget(new QLabel(QStringLiteral("Alert Message"), alert), 1, 0);
    alertGrid->addWidget(m_alertMessage, 1, 1);
    layout->addWidget(alert);
}

// Only fills the controls; it does not show the dialog. It can be called again with another
// record, which then becomes the target of writeBack.
void TFHazardMatrixSetup::Execute(TMatrix &matrix)
{
    // Keeps the spin boxes from calling applyCounts while they are filled. For a stored 5 x 4
    // matrix in a new dialog, setting X to 5 would otherwise write the Y box's initial 1 into the
    // record before its 4 is read.
    ScopedValue silent(m_silent, true);
    // 1.
    m_matrix = &matrix;
    // The fields on offer depend on the matrix's prefix, so the choices of an earlier record are
    // cleared first.
    for (QComboBox *fields : m_fields) {
        fields->clear();
        fields->addItems(RiskMatrix::axisFields(matrix.Prefix));
    }
    // Otherwise the colour buttons would still point at the cell last used with an earlier record.
    m_lastCell = 0;
    // 2.
    m_xCount->setValue(matrix.X);
    m_yCount->setValue(matrix.Y);
    // 3. A stored field that is not in the list is not offered again.
    for (int axis = 0; axis < 2; ++axis) {
        const QString field = RiskMatrix::item(matrix.XYFields, axis + 1);
        // findText gives -1 for such a field, which leaves the box blank; writeBack then stores an
        // empty field for that axis unless another is picked.
        m_fields[axis]->setCurrentIndex(m_fields[axis]->findText(field));
        m_useField[axis]->setChecked(!field.isEmpty());
        // Set directly because toggled fires only on a change: a box that is already unticked
        // would send nothing and leave its list enabled.
        m_fields[axis]->setEnabled(!field.isEmpty());
    }
    // 4., 5.
    for (int n = 0; n < 3; ++n)
        m_titles[n]->setText(RiskMatrix::item(matrix.XYLabels, n + 1));
    // One list serves both axes: items 0 to 9 are the X labels and 10 to 19 the Y labels, so item
    // 12 goes to edtYLabel3.
    const QStringList values = RiskMatrix::items(matrix.XYValues, 2 * Size);
    for (int n = 0; n < Size; ++n) {
        m_xLabels[n]->setText(values[n]);
        m_yLabels[n]->setText(values[Size + n]);
    }
    // 6.
    const QStringList cells = RiskMatrix::items(matrix.Cell, Size * Size);
    for (int column = 0; column < Size; ++column) {
        for (int row = 0; row < Size; ++row) {
            // The edits were stored at column * 10 + row, so cellIndex has to number the cells in
            // the same way.
            const int index = RiskMatrix::cellIndex(column, row);
            m_cells[index]->setText(cells[index]);
            m_cellColours[index] = RiskMatrix::cellColour(matrix, column, row);
            m_fontColours[index] = RiskMatrix::fontColour(matrix, column, row);
        }
    }
    // 7.
    m_useAlert->setChecked(matrix.UseAlertRisks);
    m_alertRisks->setText(matrix.AlertRisks);
    m_alertMessage->setText(matrix.AlertMessage);
    // 8.
    applyCounts();
}

// Puts the counts on show into the record at once and brings the controls into line with them. It
// runs at the end of Execute and after each change of a count by the user.
void TFHazardMatrixSetup::applyCounts()
{
    const int x = m_xCount->value();
    const int y = m_yCount->value();
    if (m_matrix) {
        m_matrix->X = x;
        m_matrix->Y = y;
    }
    for (int n = 0; n < Size; ++n) {
        Toolkit::enableDisableControl(m_xLabels[n], n < x);
        Toolkit::enableDisableControl(m_yLabels[n], n < y);
    }
    for (int column = 0; column < Size; ++column)
        for (int row = 0; row < Size; ++row) {
            const int index = RiskMatrix::cellIndex(column, row);
            // With counts 5 and 4, columns 0 to 4 and rows 0 to 3 are enabled, 20 cells in all.
            // The others keep their text and working colours, so a larger count brings them back
            // as they were.
            const bool enabled = column < x && row < y;
            Toolkit::enableDisableControl(m_cells[index], enabled);
            if (enabled)
                paintCell(index);
        }
}

// Starts from the edit's own palette so that only the background and text colours change.
void TFHazardMatrixSetup::paintCell(int index)
{
    QLineEdit *edit = m_cells[index];
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, m_cellColours[index]);
    palette.setColor(QPalette::Text, m_fontColours[index]);
    edit->setPalette(palette);
}

// Changes the working colour only; the record receives it in writeBack.
void TFHazardMatrixSetup::setCellColour(int index, const QColor &colour)
{
    m_cellColours[index] = colour;
    paintCell(index);
}

void TFHazardMatrixSetup::setFontColour(int index, const QColor &colour)
{
    m_fontColours[index] = colour;
    paintCell(index);
}

void TFHazardMatrixSetup::chooseColour(int index, bool font)
{
    const QColor current = font ? m_fontColours[index] : m_cellColours[index];
    const QColor chosen = QColorDialog::getColor(current, this, font ? QStringLiteral("Font Colour") : QStringLiteral("Cell Colour"));
    // A cancelled colour dialog returns an invalid colour, and the cell then stays as it was.
    if (!chosen.isValid())
        return;
    if (font)
        setFontColour(index, chosen);
    else
        setCellColour(index, chosen);
}

bool TFHazardMatrixSetup::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = std::find(m_cells.begin(), m_cells.end(), watched);
    if (found != m_cells.end()) {
        const int index = int(found - m_cells.begin());
        if (event->type() == QEvent::FocusIn)
            m_lastCell = index;
        // exec waits for the choice and returns null when the menu is dismissed. Returning true in
        // either case keeps the line edit's own menu from opening as well.
        if (event->type() == QEvent::ContextMenu) {
            QMenu menu(this);
            QAction *cell = menu.addAction(QStringLiteral("Cell Colour"));
            QAction *font = menu.addAction(QStringLiteral("Font Colour"));
            QAction *chosen = menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            if (chosen)
                chooseColour(index, chosen == font);
            Q_UNUSED(cell)
            return true;
        }
    }
    // Focus events pass on from here, so the cell still handles them itself.
    return QDialog::eventFilter(watched, event);
}

// Empty items are written too, since dropping one would shift those after it. With only the Y
// field in use, XYFields becomes ";" followed by that field's name.
void TFHazardMatrixSetup::writeBack()
{
    if (!m_matrix)
        return;
    TMatrix &matrix = *m_matrix;
    // 1. Only the fields the list offers can be named.
    matrix.XYFields = (m_useField[0]->isChecked() ? m_fields[0]->currentText() : QString()) + QLatin1Char(';')
                      + (m_useField[1]->isChecked() ? m_fields[1]->currentText() : QString());
    // 2., 3.
    matrix.XYLabels = QStringList{m_titles[0]->text(), m_titles[1]->text(), m_titles[2]->text()}.join(QLatin1Char(';'));
    // X labels first, then Y labels, always 20 items: the order in which Execute takes them apart.
    QStringList values;
    for (QLineEdit *label : m_xLabels)
        values << label->text();
    for (QLineEdit *label : m_yLabels)
        values << label->text();
    matrix.XYValues = values.join(QLatin1Char(';'));
    // 4. Every cell, the disabled ones too, so that their contents survive a later larger count.
    QStringList cells, colours, fonts;
    for (int index = 0; index < Size * Size; ++index) {
        cells << m_cells[index]->text();
        colours << Toolkit::colourToText(m_cellColours[index]);
        fonts << Toolkit::colourToText(m_fontColours[index]);
    }
    matrix.Cell = cells.join(QLatin1Char(';'));
    matrix.CellColour = colours.join(QLatin1Char(';'));
    matrix.CellFont = fonts.join(QLatin1Char(';'));
    matrix.X = m_xCount->value();
    matrix.Y = m_yCount->value();
    // 5.
    matrix.UseAlertRisks = m_useAlert->isChecked();
    matrix.AlertRisks = m_alertRisks->text().trimmed();
    matrix.AlertMessage = m_alertMessage->text().trimmed();
    // 6.
    RiskMatrix::WriteMatrixKeys(matrix, OptionsStore::OptionsIni());
}

// Accepting, rejecting, Escape and the title bar's close button all come through here, and the
// result is not looked at, so a rejected dialog stores its contents too. Writing first means the
// record is up to date before the base class emits finished.
void TFHazardMatrixSetup::done(int result)
{
    writeBack();
    QDialog::done(result);
}

} // namespace Admin
