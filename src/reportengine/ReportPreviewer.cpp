/*
 * A print-preview window around a ReportViewer, which holds the pages, the page number and the
 * zoom. Buttons, slider, page box and keys call the viewer; its zoomChanged, statusChanged and
 * pageChanged signals come back and set the controls, so the window keeps no page or zoom of its
 * own. A flag stops the slider from answering its own update. Printing sends the pages given to
 * setReport to a printer device, without laying them out again.
 */
#include "ReportPreviewer.h"

#include "PrinterDevice.h"
#include "ReportError.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ReportEngine {

namespace {

// "Caption|Long hint": the short part is the tool tip, the long part the status tip.
void setHint(QWidget *widget, const QString &hint)
{
    // A hint without a bar becomes the tool tip as a whole and leaves the status tip empty.
    widget->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    widget->setStatusTip(hint.section(QLatin1Char('|'), 1));
}

} // namespace

// Builds the controls first and connects them last, so values set on the way, such as the slider's
// 100, cause no zoom call.
ReportPreviewer::ReportPreviewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_viewer(new ReportViewer(this))
{
    setObjectName(QStringLiteral("TFRepBldViewForm"));
    // The window deletes itself on closing, so it must be created with new, and a pointer kept by
    // the caller is dead afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report Builder Print Preview"));

    m_zoom100 = button(QStringLiteral("btn100"), QStringLiteral("100 %"), QStringLiteral("100%|Zoom report to 100% scaling"));
    m_zoomWidth = button(QStringLiteral("btnWidth"), QStringLiteral("Page Width"),
                         QStringLiteral("Screen width|Zoom report to fit in screen width"));
    m_zoomWhole = button(QStringLiteral("btnHeight"), QStringLiteral("Whole Page"),
                         QStringLiteral("Screen height|Zoom report to fit in screen height"));
    // The buttons are checkable but not in an exclusive group; showZoomButtons decides which one
    // is down. A click toggles the button first and the zoomChanged that follows corrects it, so
    // clicking a pressed button leaves it pressed.
    for (QToolButton *zoom : {m_zoom100, m_zoomWidth, m_zoomWhole})
        zoom->setCheckable(true);
    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("ZoomSpin"));
    m_slider->setRange(sliderMinimum, sliderMaximum);
    m_slider->setValue(100);
    // Inverted, the vertical slider has its smallest zoom at the top.
    m_slider->setInvertedAppearance(true);

    // The bar is as wide as its widest caption.
    auto *left = new QWidget(this);
    left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addWidget(m_zoom100);
    leftLayout->addWidget(m_zoomWidth);
    leftLayout->addWidget(m_zoomWhole);
    leftLayout->addWidget(m_slider, 1, Qt::AlignHCenter);
    // Expanding sideways stretches the buttons with shorter captions to the full width of the bar.
    for (QToolButton *zoom : {m_zoom100, m_zoomWidth, m_zoomWhole})
        zoom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QToolButton *printButton = button(QStringLiteral("BtnPrint"), QStringLiteral("Print"),
                                      QStringLiteral("Print Report|Prints contents of Report Viewer to Printer"));
    QToolButton *first = button(QStringLiteral("btnFirst"), QStringLiteral("First Page"), QStringLiteral("First Page|Go to first page in report"));
    QToolButton *prior = button(QStringLiteral("btnPrior"), QStringLiteral("Prior Page"), QStringLiteral("Backward one page|Move backward one page in report"));
    QToolButton *next = button(QStringLiteral("btnNext"), QStringLiteral("Next Page"), QStringLiteral("Forward one page|Move forward one page in report"));
    QToolButton *last = button(QStringLiteral("btnLast"), QStringLiteral("Last Page"), QStringLiteral("Last Page|Go to last page in report"));
    m_pageEdit = new QLineEdit(QStringLiteral("1"), this);
    m_pageEdit->setObjectName(QStringLiteral("mskPreviewPage"));
    m_pageEdit->setMaxLength(5);
    // Return in an empty box is not reported, because the validator does not accept it; 0 is
    // accepted and leads to page 1.
    m_pageEdit->setValidator(new QIntValidator(0, 99999, m_pageEdit));
    m_pageEdit->setFixedWidth(50);
    m_pageCount = new QLabel(QStringLiteral("of "), this);
    m_pageCount->setObjectName(QStringLiteral("ReportPages"));

    auto *top = new QHBoxLayout;
    top->addWidget(printButton);
    top->addStretch(1);
    // The list type is spelled out because the elements have different pointer types, from which
    // the loop could not deduce one.
    for (QWidget *widget : std::initializer_list<QWidget *>{first, prior, m_pageEdit, m_pageCount, next, last})
        top->addWidget(widget);

    m_status = new QStatusBar(this);
    auto *middle = new QHBoxLayout;
    middle->addWidget(left);
    middle->addWidget(m_viewer, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    // The left bar was made without a parent; joining the window's layout gives it one, and with
    // it an owner.
    layout->addLayout(middle, 1);
    layout->addWidget(m_status);

    connect(m_zoom100, &QToolButton::clicked, this, [this] { m_viewer->setZoomPercent(100); });
    connect(m_zoomWidth, &QToolButton::clicked, this, [this] { m_viewer->setZoomMode(ReportViewer::ZoomMode::PageWidth); });
    connect(m_zoomWhole, &QToolButton::clicked, this, [this] { m_viewer->setZoomMode(ReportViewer::ZoomMode::WholePage); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_settingSlider)
            m_viewer->setZoomPercent(value);
    });
    connect(m_viewer, &ReportViewer::zoomChanged, this, [this](int percent) {
        // setValue emits valueChanged at once. Without the flag that would call setZoomPercent and
        // turn the page-width mode into a fixed percentage. It would also cut large zooms: the
        // viewer's 240 shows as 190 on the slider and would be sent back as 190.
        m_settingSlider = true;
        m_slider->setValue(percent);
        m_settingSlider = false;
        showZoomButtons();
    });
    // The viewer sends this on each refresh, so the count also follows a report that was set on
    // the viewer directly.
    connect(m_viewer, &ReportViewer::statusChanged, this, [this](const QString &text) {
        m_status->showMessage(text);
        showPageCount();
    });
    connect(m_viewer, &ReportViewer::pageChanged, this, [this] { showPageNumber(); });
    connect(printButton, &QToolButton::clicked, this, &ReportPreviewer::print);
    connect(first, &QToolButton::clicked, m_viewer, &ReportViewer::firstPage);
    connect(prior, &QToolButton::clicked, m_viewer, &ReportViewer::priorPage);
    connect(next, &QToolButton::clicked, m_viewer, &ReportViewer::nextPage);
    connect(last, &QToolButton::clicked, m_viewer, &ReportViewer::lastPage);
    // gotoPage emits nothing when the page stays the same, so the box is rewritten here: on page 7
    // of 7, entering 50 stays on 7 and the box shows 7 again.
    connect(m_pageEdit, &QLineEdit::returnPressed, this, [this] { m_viewer->gotoPage(m_pageEdit->text().toInt()); showPageNumber(); });
    // Key presses for the page box and the viewer pass through eventFilter first; otherwise the
    // box would use Left and the scroll area Page Down for themselves.
    m_pageEdit->installEventFilter(this);
    m_viewer->installEventFilter(this);
}

QToolButton *ReportPreviewer::button(const QString &name, const QString &text, const QString &hint)
{
    auto *result = new QToolButton(this);
    result->setObjectName(name);
    result->setText(text);
    setHint(result, hint);
    return result;
}

void ReportPreviewer::setReport(RenderedReport report)
{
    m_viewer->setReport(std::move(report));
    showPageNumber();
    showPageCount();
}

// Reads the name once, so it must be called after setReport, and again when another report is set.
void ReportPreviewer::useDocumentNameAsCaption()
{
    setWindowTitle(m_viewer->report().documentName);
}

// Before a report or zoom is set no zoomChanged has arrived, and without this call no zoom button
// would be down when the window opens.
void ReportPreviewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showZoomButtons();
    showPageCount();
}

void ReportPreviewer::showPageNumber()
{
    m_pageEdit->setText(QString::number(m_viewer->currentPage()));
}

void ReportPreviewer::showPageCount()
{
    m_pageCount->setText(QStringLiteral("of %1").arg(m_viewer->pageCount()));
}

// At a fixed zoom of 80 no button is down. A page-width zoom that happens to come to 100 presses
// Page Width and not 100 %, because the mode is checked as well as the number.
void ReportPreviewer::showZoomButtons()
{
    const bool percentage = m_viewer->zoomMode() == ReportViewer::ZoomMode::Percentage;
    m_zoom100->setChecked(percentage && m_viewer->zoomPercent() == 100);
    m_zoomWidth->setChecked(m_viewer->zoomMode() == ReportViewer::ZoomMode::PageWidth);
    m_zoomWhole->setChecked(m_viewer->zoomMode() == ReportViewer::ZoomMode::WholePage);
}

void ReportPreviewer::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    m_pageEdit->setEnabled(!busy);
}

// A ReportError ends here as a message box, so the busy state is lifted after such an error as
// well as after success.
void ReportPreviewer::print()
{
    setBusy(true);
    try {
        PrinterDevice device;
        DeviceTarget target;
        target.showPrintDialog = true;
        device.print(m_viewer->report(), target);
    } catch (const ReportError &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
    setBusy(false);
}

// Returns true when the key was used, which stops it from going further. Home and End without
// Control are refused, so they still move the cursor in the page box. Page Up and Page Down turn
// the page with Control and otherwise scroll one step, just as Up and Down do.
bool ReportPreviewer::handleKey(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        control ? m_viewer->priorPage() : m_viewer->scrollStep(0, -1);
        break;
    case Qt::Key_PageDown:
        control ? m_viewer->nextPage() : m_viewer->scrollStep(0, 1);
        break;
    case Qt::Key_Home:
        if (!control)
            return false;
        m_viewer->firstPage();
        break;
    case Qt::Key_End:
        if (!control)
            return false;
        m_viewer->lastPage();
        break;
    case Qt::Key_Up:
        m_viewer->scrollStep(0, -1);
        break;
    case Qt::Key_Down:
        m_viewer->scrollStep(0, 1);
        break;
    case Qt::Key_Left:
        m_viewer->scrollStep(-1, 0);
        break;
    case Qt::Key_Right:
        m_viewer->scrollStep(1, 0);
        break;
    default:
        return false;
    }
    // A used key also rewrites the page box, dropping a number that was typed but not confirmed.
    showPageNumber();
    return true;
}

bool ReportPreviewer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Handles keys that reach the window itself, such as those a focused button does not use; the
// event filter sees only the page box and the viewer.
void ReportPreviewer::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

} // namespace ReportEngine
