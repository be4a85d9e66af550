/*
 * Edits a copy of a picture taken from a picture view. Execute loads the picture, and the toolbar
 * commands, built from one table, go through runCommand; those that alter the picture end in
 * change, which stores the previous state for undo and refreshes the information shown. The view
 * is not touched until Accept, when btnOKClick writes the working picture back and posts the
 * record. Execute must come before the window is used, since it sets the view and the starting
 * picture, and it does not show the window itself.
 */
#include "TFGraphicManipulate.h"

#include "pictures/PictureCanvas.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "screens/main/TFMain.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>

// One toolbar button. The name is both the action's object name and the key runCommand searches
// for; run is a plain function pointer, so its lambda can capture nothing and gets the window as
// argument.
struct TFGraphicManipulate::Command
{
    const char *name;
    const char *caption;
    const char *hint; // "short|long"
    void (*run)(TFGraphicManipulate &window);
    bool processing; // shows "Processing" while it runs
};

namespace {

// Each step keeps a whole picture, so the list is bounded: after 12 changes the two oldest states
// are gone and Undo goes back 10 steps.
constexpr int MaxUndo = 10;

// Rounds to the two decimals the size fields show: 9.037 becomes 9.04.
double roundedTwo(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// 300 pixels at 150 DPI are 2 inches, so 5.08 cm. A picture with no resolution gives 0 instead of
// a division by zero, and widthLeft and heightLeft test for that 0.
double centimetres(int pixels, int dpi)
{
    return dpi > 0 ? pixels / double(dpi) * 2.54 : 0.0;
}

// Grey either as one byte per pixel or as three equal bytes per pixel; the second form looks the
// same but is stored as true colour.
QImage greyPicture(const QImage &picture, bool threeSamples)
{
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    return threeSamples ? grey.convertToFormat(QImage::Format_RGB888) : grey;
}

// The pixels change, the resolution the picture states stays.
QImage keepingDpi(QImage changed, const QImage &from)
{
    const Toolkit::PictureParameters parameters = Toolkit::pictureParameters(from);
    Toolkit::setPictureDpi(changed, parameters.dpiX, parameters.dpiY);
    return changed;
}

} // namespace

// The constructor adds the buttons in this order and commandNames lists them so. Names must be
// unique, because runCommand stops at the first match.
const TFGraphicManipulate::Command TFGraphicManipulate::Commands[] = {
    {"btnOpen", "Open", "Open|", [](TFGraphicManipulate &w) { w.openFile(); }, false},
    {"btnSave", "Save", "Save|", [](TFGraphicManipulate &w) { w.saveFile(); }, false},
    {"btnCut", "Cut", "Cut|", [](TFGraphicManipulate &w) { w.cut(); }, false},
    {"btnCopy", "Copy", "Copy|", [](TFGraphicManipulate &w) { w.copy(); }, false},
    {"btnPaste", "Paste", "Paste|", [](TFGraphicManipulate &w) { w.paste(); }, false},
    {"btnScan", "Scan", "Scan|Scan image from TWAIN compatible device", [](TFGraphicManipulate &w) { w.scan(); }, false},
    {"btnScreen", "Screen", "Screen|Set to screen quality", [](TFGraphicManipulate &w) { w.setResolution(96, 1); }, false},
    {"btnPrintLow", "Print Low", "Print Low|Set to standard quality printer ",
     [](TFGraphicManipulate &w) { w.setResolution(300, 1); }, false},
    {"btnPrintHigh", "Print High", "Print High|Set to production quality",
     [](TFGraphicManipulate &w) { w.setResolution(600, 3); }, false},
    {"btnColour256", "256", "256 Colour|Convert image to 256 colour ",
     [](TFGraphicManipulate &w) {
         const QImage &p = w.workingPicture();
         // ThresholdDither takes the nearest palette colour, so flat areas get no dither pattern.
         w.change(keepingDpi(p.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), p));
     },
     true},
    {"btnColourTrue", "True", "True colour|Convert image to true colour",
     [](TFGraphicManipulate &w) {
         const QImage &p = w.workingPicture();
         w.change(keepingDpi(p.convertToFormat(QImage::Format_RGB888), p));
     },
     true},
    {"btnGrey256", "Grey 256", "Grayscale 256|Convert image to 256 gray scale",
     [](TFGraphicManipulate &w) { w.change(keepingDpi(greyPicture(w.workingPicture(), false), w.workingPicture())); },
     true},
    {"btnGreyTrue", "True Grey", "True Gray|Convert image to true gray scale",
     [](TFGraphicManipulate &w) { w.change(keepingDpi(greyPicture(w.workingPicture(), true), w.workingPicture())); },
     true},
    {"btnFlipHorizontal", "Flip Across", "Flip Horizontal|Flip image horizontally",
     [](TFGraphicManipulate &w) { w.change(w.workingPicture().mirrored(true, false)); }, true},
    {"btnFlipVertical", "Flip Down", "Flip Vertical|Flip image vertically",
     [](TFGraphicManipulate &w) { w.change(w.workingPicture().mirrored(false, true)); }, true},
    {"btnRotateRight", "Right", "Rotate Right|Rotate image right 90 degrees", [](TFGraphicManipulate &w) { w.rotate(90); }, true},
    {"btnRotate180", "180", "Rotate 180|Rotate image 180 degrees", [](TFGraphicManipulate &w) { w.rotate(180); }, true},
    {"btnRotateLeft", "Left", "Rotate Left|Rotate image left 90 degrees", [](TFGraphicManipulate &w) { w.rotate(270); }, true},
    {"btnDpi96", "96", "Low DPI|96 DPI for screen view", [](TFGraphicManipulate &w) { w.setResolution(96, 0); }, false},
    {"btnDpi150", "150", "Medium DPI|150 DPI for low-quality printing", [](TFGraphicManipulate &w) { w.setResolution(150, 0); },
     false},
    {"btnDpi300", "300", "High DPI|300 DPI for high-quality printing", [](TFGraphicManipulate &w) { w.setResolution(300, 0); },
     false},
    {"btnDpi600", "600", "Best DPI|600 DPI for professional quality printing",
     [](TFGraphicManipulate &w) { w.setResolution(600, 0); }, false},
    {"btnCrop", "Crop", "Crop To Selection|Crops image to chosen selection (use mouse on image to define)",
     [](TFGraphicManipulate &w) { w.crop(); }, true},
    {"btnUndo", "Undo", "Undo|Undo last change", [](TFGraphicManipulate &w) { w.undo(); }, true},
    {"btnAdvanced", "Advanced", "Advanced|Advanced manipulation options", [](TFGraphicManipulate &w) { w.advanced(); }, false},
};

TFGraphicManipulate::TFGraphicManipulate(QWidget *parent)
    : QDialog(parent)
    , m_working(new PictureCanvas(this))
    , m_starting(new PictureCanvas(this))
    , m_width(new QDoubleSpinBox(this))
    , m_height(new QDoubleSpinBox(this))
    , m_colours(new QLabel(this))
    , m_dpi(new QLabel(this))
    , m_pixels(new QLabel(this))
    , m_centimetres(new QLabel(this))
    , m_memory(new QLabel(this))
{
    setObjectName(QStringLiteral("FGraphicManipulate"));
    setWindowTitle(QStringLiteral("Manipulate Graphic"));
    resize(760, 520);
    m_working->setObjectName(QStringLiteral("imgWorking"));
    m_starting->setObjectName(QStringLiteral("imgOriginal"));
    m_starting->setFixedSize(150, 110);
    for (QDoubleSpinBox *field : {m_width, m_height}) {
        // The fields hold centimetres, and setValue clamps to this range; an empty picture
        // therefore shows 1.00 although its computed size is 0.
        field->setRange(1, 999);
        field->setDecimals(2);
    }
    m_width->setObjectName(QStringLiteral("edtWidth"));
    m_height->setObjectName(QStringLiteral("edtHeight"));

    auto *originalButton = new QPushButton(QStringLiteral("Original (click here)"), this);
    originalButton->setObjectName(QStringLiteral("btnOriginal"));
    originalButton->setToolTip(QStringLiteral("Paste Original"));
    originalButton->setStatusTip(QStringLiteral("Start with original image again"));
    auto *sizeNow = new QPushButton(QStringLiteral("Change Size Now"), this);
    sizeNow->setObjectName(QStringLiteral("btnChangeSize"));
    auto *buttons = new QDialogButtonBox(this);
    // Accept leads to btnOKClick, which stores the picture and then closes the window itself.
    buttons->addButton(QStringLiteral("Accept"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QDialogButtonBox::Cancel);

    auto *side = new QVBoxLayout;
    side->addWidget(originalButton);
    side->addWidget(m_starting);
    auto *info = new QFormLayout;
    info->addRow(QStringLiteral("Colours:"), m_colours);
    info->addRow(QStringLiteral("Resolution:"), m_dpi);
    info->addRow(QStringLiteral("Pixels:"), m_pixels);
    info->addRow(QStringLiteral("Size:"), m_centimetres);
    info->addRow(QStringLiteral("Memory:"), m_memory);
    info->addRow(QStringLiteral("Width"), m_width);
    info->addRow(QStringLiteral("Height"), m_height);
    side->addLayout(info);
    side->addWidget(sizeNow);
    side->addStretch();

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbCommands"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The hint's part before the bar becomes the tool tip and the rest the status tip; "Open|"
    // leaves the status tip empty.
    for (const Command &command : Commands) {
        const QString hint = QLatin1String(command.hint);
        QAction *action = toolbar->addAction(QLatin1String(command.caption));
        action->setObjectName(QLatin1String(command.name));
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.section(QLatin1Char('|'), 1));
        const QString name = QLatin1String(command.name);
        // Going by name through runCommand gives a click the same empty-picture test and error
        // guard as a call from code.
        connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
    }

    auto *layout = new QGridLayout(this);
    layout->addWidget(toolbar, 0, 0, 1, 2);
    layout->addWidget(m_working, 1, 0);
    layout->addLayout(side, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);

    connect(originalButton, &QPushButton::clicked, this, &TFGraphicManipulate::original);
    connect(m_starting, &PictureCanvas::clicked, this, &TFGraphicManipulate::original);
    connect(sizeNow, &QPushButton::clicked, this, &TFGraphicManipulate::changeSizeNow);
    // editingFinished comes when the user leaves the field or presses Enter, so the other side is
    // not recalculated at every keystroke, and setValue on one field does not set off the other.
    connect(m_width, &QDoubleSpinBox::editingFinished, this, [this] { widthLeft(m_width->value()); });
    connect(m_height, &QDoubleSpinBox::editingFinished, this, [this] { heightLeft(m_height->value()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TFGraphicManipulate::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TFGraphicManipulate::~TFGraphicManipulate() = default;

// Loads the view's picture as both starting and working picture. It sets the canvas directly, not
// through change, so loading is no undo step, and clearing the list keeps Undo from returning to a
// picture loaded earlier. The view's address is kept for btnOKClick.
void TFGraphicManipulate::Execute(Toolkit::DBPictureView &view)
{
    m_view = &view;
    m_start = view.image();
    m_undo.clear();
    m_working->setPicture(m_start);
    m_starting->setPicture(m_start);
    refreshInformation();
}

QStringList TFGraphicManipulate::commandNames() const
{
    QStringList names;
    for (const Command &command : Commands)
        names << QLatin1String(command.name);
    return names;
}

// False means that no command has this name. True means only that the name is known: a command
// skipped for want of a picture also returns true.
bool TFGraphicManipulate::runCommand(const QString &name)
{
    for (const Command &command : Commands) {
        if (name != QLatin1String(command.name))
            continue;
        // Open, Paste and Scan can bring in a picture and Undo can bring one back, so these four
        // run on an empty canvas; the others would have nothing to work on.
        if (workingPicture().isNull() && name != QLatin1String("btnOpen") && name != QLatin1String("btnPaste")
            && name != QLatin1String("btnScan") && name != QLatin1String("btnUndo"))
            return true; // nothing to work on
        // Holding the row by reference is sound because the table is static.
        if (command.processing)
            withProgress([this, &command] { command.run(*this); });
        else
            TovrinCommon::Guarded(QStringLiteral("GraphicManipulate.") + name, [this, &command] { command.run(*this); });
        return true;
    }
    return false;
}

// Finish is an ordinary call after Guarded, so it is reached when Guarded returns normally. It
// takes the progress display down again whether or not the work changed the picture.
void TFGraphicManipulate::withProgress(const std::function<void()> &work)
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
    TovrinCommon::Guarded(QStringLiteral("GraphicManipulate"), work);
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false);
}

// The canvas holds the working picture, this window has no second copy. Finish reading through the
// reference before calling change, which puts another picture there.
const QImage &TFGraphicManipulate::workingPicture() const
{
    return m_working->picture();
}

void TFGraphicManipulate::setSelection(const QRect &selection)
{
    m_working->setSelection(selection);
}

// The one path for undoable changes. The old picture must be stored before setPicture replaces it;
// QImage shares its pixels, so storing it copies none. An empty picture is stored as well, so Undo
// after a first Open returns to the empty canvas.
void TFGraphicManipulate::change(const QImage &picture)
{
    m_undo.append(workingPicture());
    if (m_undo.size() > MaxUndo)
        m_undo.removeFirst();
    m_working->setPicture(picture);
    refreshInformation();
}

void TFGraphicManipulate::setWorkingPicture(const QImage &picture)
{
    change(picture);
}

void TFGraphicManipulate::setResolution(int dpi, int samples)
{
    change(Toolkit::resizedImage(workingPicture(), dpi, samples));
}

// A quarter turn swaps the two resolutions along with the sides. A picture of 600 x 300 pixels at
// 200 x 100 DPI measures 3 x 3 inches; turned it has 300 x 600 pixels and needs 100 x 200 DPI to
// stay that size. A half turn keeps both as they are.
void TFGraphicManipulate::rotate(int degrees)
{
    const QImage &picture = workingPicture();
    QImage turned = picture.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    const Toolkit::PictureParameters parameters = Toolkit::pictureParameters(picture);
    if (degrees == 180)
        Toolkit::setPictureDpi(turned, parameters.dpiX, parameters.dpiY);
    else
        Toolkit::setPictureDpi(turned, parameters.dpiY, parameters.dpiX);
    change(turned);
}

void TFGraphicManipulate::openFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), TFMain::pictureReadFilter());
    if (path.isEmpty())
        return;
    // Read in full before change is called, so an unreadable file leaves the working picture and
    // the undo list alone.
    const QImage picture(path);
    if (picture.isNull()) {
        TovrinCommon::CallError(QStringLiteral("The picture %1 cannot be read").arg(path));
        return;
    }
    change(picture);
}

void TFGraphicManipulate::saveFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save"), QString(), TFMain::pictureWriteFilter());
    // No format is passed, so QImage picks it from the file name's suffix. A cancelled dialog
    // gives an empty path and no error message.
    if (!path.isEmpty() && !workingPicture().save(path))
        TovrinCommon::CallError(QStringLiteral("The picture cannot be saved to %1").arg(path));
}

void TFGraphicManipulate::copy()
{
    const QRect selection = m_working->selection();
    // With nothing selected the whole picture is copied; cut does nothing in that case.
    QApplication::clipboard()->setImage(selection.isEmpty() ? workingPicture() : workingPicture().copy(selection));
}

void TFGraphicManipulate::cut()
{
    const QRect selection = m_working->selection();
    if (selection.isEmpty())
        return;
    // Copied before the area is painted white, or the clipboard would get the white pixels.
    copy();
    // setPixelColor does not work on palette pictures, so the pixels become RGB first; a picture
    // in 256 colours is true colour after a cut.
    QImage picture = workingPicture().convertToFormat(QImage::Format_RGB888);
    // bottom and right are the last row and column inside the rectangle, hence <=: top 10 with
    // height 5 covers rows 10 to 14.
    for (int y = selection.top(); y <= selection.bottom(); ++y)
        for (int x = selection.left(); x <= selection.right(); ++x)
            picture.setPixelColor(x, y, Qt::white);
    change(keepingDpi(picture, workingPicture()));
}

// The clipboard picture replaces the whole working picture; a selection plays no part. Without a
// picture on the clipboard nothing changes and no undo step is added.
void TFGraphicManipulate::paste()
{
    const QImage pasted = QApplication::clipboard()->image();
    if (!pasted.isNull())
        change(pasted);
}

void TFGraphicManipulate::scan()
{
    const QImage scanned = TFMain::acquirePicture(this);
    if (!scanned.isNull())
        change(scanned);
}

// Without a selection the picture stays and no undo step is added.
void TFGraphicManipulate::crop()
{
    const QRect selection = m_working->selection();
    if (!selection.isEmpty())
        change(keepingDpi(workingPicture().copy(selection), workingPicture()));
}

void TFGraphicManipulate::undo()
{
    if (m_undo.isEmpty())
        return;
    // Not through change, which would store the undone picture and make the next Undo bring it
    // back. There is no redo: the state left here is dropped.
    m_working->setPicture(m_undo.takeLast());
    refreshInformation();
}

// A few adjustments of the working picture: brightness, contrast, inverted colours.
void TFGraphicManipulate::advanced()
{
    QDialog adjust(this);
    adjust.setWindowTitle(QStringLiteral("Advanced"));
    auto *brightness = new QSpinBox(&adjust);
    auto *contrast = new QSpinBox(&adjust);
    for (QSpinBox *field : {brightness, contrast}) {
        field->setRange(-100, 100);
        field->setSuffix(QStringLiteral(" %"));
    }
    auto *invert = new QCheckBox(QStringLiteral("Invert colours"), &adjust);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &adjust);
    auto *layout = new QFormLayout(&adjust);
    layout->addRow(QStringLiteral("Brightness"), brightness);
    layout->addRow(QStringLiteral("Contrast"), contrast);
    layout->addRow(invert);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &adjust, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &adjust, &QDialog::reject);
    if (adjust.exec() != QDialog::Accepted)
        return;
    // The lambda reads the dialog's fields by reference, so it has to run while this function is
    // still active.
    withProgress([&] {
        QImage picture = workingPicture().convertToFormat(QImage::Format_RGB888);
        // Contrast -100 gives gain 0, which turns every value into the middle grey 128; 0 leaves
        // values alone and 100 doubles their distance from 128.
        const double gain = 1.0 + contrast->value() / 100.0;
        // Turns percent into steps of the 0 to 255 scale: 100 % adds 255.
        const double offset = brightness->value() * 2.55;
        for (int y = 0; y < picture.height(); ++y) {
            uchar *line = picture.scanLine(y);
            // In RGB888 each byte is one colour sample, so width * 3 covers the pixels and stops
            // before the padding at the end of the line.
            for (int x = 0; x < picture.width() * 3; ++x) {
                // With contrast 50 and brightness 10, a sample of 100 gives -28 * 1.5 + 128 + 25.5
                // = 111.5, stored as 111. A sample of 200 gives 261.5, which the clamp below cuts
                // to 255; without it the cast to a byte would be out of range.
                double value = (line[x] - 128) * gain + 128 + offset;
                if (invert->isChecked())
                    value = 255 - value;
                line[x] = uchar(qBound(0.0, value, 255.0));
            }
        }
        change(keepingDpi(picture, workingPicture()));
    });
}

// Callers tell the texts apart by position: colours, resolution, pixels, size, memory.
QStringList TFGraphicManipulate::information() const
{
    return {m_colours->text(), m_dpi->text(), m_pixels->text(), m_centimetres->text(), m_memory->text()};
}

// Must follow every replacement of the working picture, as in change, undo and Execute; otherwise
// the labels and the remembered size describe the previous picture.
void TFGraphicManipulate::refreshInformation()
{
    // While this is set widthLeft and heightLeft return at once, so filling one field here cannot
    // rescale the other.
    m_refreshing = true;
    const QImage &picture = workingPicture();
    const Toolkit::PictureParameters parameters = Toolkit::pictureParameters(picture);
    const int bits = parameters.bitsPerSample * parameters.samplesPerPixel;
    // 3 samples of 8 bits give 24 bits and 16777216 colours. The cap at 63 keeps the shift within
    // the 64-bit number.
    m_colours->setText(QStringLiteral("%1 Colours").arg(qulonglong(1) << qMin(bits, 63)));
    m_dpi->setText(QStringLiteral("%1X,%2Y DPI").arg(parameters.dpiX).arg(parameters.dpiY));
    m_pixels->setText(QStringLiteral("%1 x %2 pixels").arg(picture.width()).arg(picture.height()));
    const double width = centimetres(picture.width(), parameters.dpiX);
    const double height = centimetres(picture.height(), parameters.dpiY);
    m_centimetres->setText(QString::asprintf("%4.2fX,%4.2fY cm", width, height));
    m_memory->setText(picture.isNull() ? QStringLiteral("0Kb") : Toolkit::imageInfoText(picture));
    // The remembered size gives widthLeft and heightLeft their side ratio. It is taken before the
    // fields clamp it.
    m_lastWidth = roundedTwo(width);
    m_lastHeight = roundedTwo(height);
    m_width->setValue(m_lastWidth);
    m_height->setValue(m_lastHeight);
    m_refreshing = false;
}

// Sets the height that keeps the picture's proportions: for a picture of 10.00 x 5.00 cm, width 8
// gives 8 * (5 / 10) = 4.00. The remembered size stays as it is, so repeated edits do not add up
// rounding errors. Pixels change only in changeSizeNow.
void TFGraphicManipulate::widthLeft(double value)
{
    if (m_refreshing)
        return;
    m_width->setValue(value);
    if (m_lastWidth > 0)
        m_height->setValue(roundedTwo(value * (m_lastHeight / m_lastWidth)));
}

// The same the other way round: for that picture, height 2.5 gives width 5.00.
void TFGraphicManipulate::heightLeft(double value)
{
    if (m_refreshing)
        return;
    m_height->setValue(value);
    if (m_lastHeight > 0)
        m_width->setValue(roundedTwo(value * (m_lastWidth / m_lastHeight)));
}

double TFGraphicManipulate::widthField() const
{
    return m_width->value();
}

double TFGraphicManipulate::heightField() const
{
    return m_height->value();
}

void TFGraphicManipulate::changeSizeNow()
{
    const QImage &picture = workingPicture();
    if (picture.isNull())
        return;
    const Toolkit::PictureParameters parameters = Toolkit::pictureParameters(picture);
    // A picture without a resolution is sized as if it had 96 DPI.
    const int dpiX = parameters.dpiX > 0 ? parameters.dpiX : 96;
    const int dpiY = parameters.dpiY > 0 ? parameters.dpiY : 96;
    // 5.08 cm at 300 DPI are 2 inches, so 600 pixels; at least one pixel is kept, since an empty
    // size would give an empty picture.
    const int width = qMax(1, qRound(m_width->value() / 2.54 * dpiX));
    const int height = qMax(1, qRound(m_height->value() / 2.54 * dpiY));
    // Both fields are taken as they stand, since widthLeft and heightLeft have already matched
    // them to each other.
    change(keepingDpi(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), picture));
}

// Goes through change, so returning to the start can itself be undone.
void TFGraphicManipulate::original()
{
    change(m_start);
}

// Writes the working picture into the view and saves the record. The data set is put into edit
// before setImage and posted after it, so the picture is part of the posted record; if it was
// already in edit, that edit is posted along with the picture. With no active data set only the
// view gets the picture.
void TFGraphicManipulate::btnOKClick()
{
    withProgress([this] {
        if (!m_view)
            return;
        Engine::DataSet *dataSet = m_view->dataSource() ? m_view->dataSource()->dataSet() : nullptr;
        if (dataSet && dataSet->isActive() && !dataSet->isEditing())
            dataSet->edit();
        m_view->setImage(workingPicture());
        if (dataSet && dataSet->isEditing())
            dataSet->post();
    });
    accept();
}
