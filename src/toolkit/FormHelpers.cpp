/*
 * Switches a form's controls between editable and read-only, with separate helpers for exclusive
 * check boxes, label captions, picture sizes and clipboard pictures. Two routes do the switching:
 * setChildrenEnabled hands each direct child to setControlReadOnly, while enableDisableControl
 * walks down the tree by calling itself. Both colour through setControlColour, which writes the
 * palette's Base colour, taken from the application palette or from GridColours. The picture
 * functions share one convention: the resolution is kept as texts inside the QImage, and those are
 * read before Qt's own figure.
 */
#include "FormHelpers.h"

#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBLabel.h"
#include "DBLookupCombo.h"
#include "DBPictureView.h"
#include "DBRichEdit.h"
#include "DataGrid.h"
#include "DataSource.h"
#include "ErrorReport.h"
#include "GridColours.h"
#include "GridSettings.h"
#include "OrgChartView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <optional>

namespace Toolkit {

namespace {

// One flag for the whole program, so a call for another group made during a run is ignored too.
bool checkGroupRunning = false;

// Direct children only; a caller that wants deeper levels has to recurse, as enableDisableControl
// does.
QList<QWidget *> childWidgets(QWidget *parent)
{
    return parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

void colourFor(QWidget *control, bool enabled)
{
    setControlColour(control, enabled ? QApplication::palette().color(QPalette::Base)
                                      : GridColours::instance().disabled());
}

} // namespace

bool keepsItsColour(const QWidget *control)
{
    // Panels, check boxes, tool buttons and labels keep their colour whatever their state.
    if (qobject_cast<const QLabel *>(control) || qobject_cast<const QCheckBox *>(control)
        || qobject_cast<const QToolButton *>(control))
        return true;
    // The class is compared exactly, not by inheritance: edit controls derive from QWidget too, so
    // a cast here would leave them uncoloured.
    const QMetaObject *meta = control->metaObject();
    return meta == &QFrame::staticMetaObject || meta == &QWidget::staticMetaObject;
}

QColor controlColour(const QWidget *control)
{
    return control->palette().color(QPalette::Active, QPalette::Base);
}

void setControlColour(QWidget *control, const QColor &colour)
{
    // The rules colour a control at every scroll; a palette set is propagated to every child.
    if (control->testAttribute(Qt::WA_SetPalette)) {
        // All three groups must match before the write is skipped. A control without a palette of
        // its own is written even when the inherited colour is the same, so that a later change in
        // its parent does not alter it.
        const QPalette &own = control->palette();
        if (own.color(QPalette::Active, QPalette::Base) == colour && own.color(QPalette::Inactive, QPalette::Base) == colour
            && own.color(QPalette::Disabled, QPalette::Base) == colour)
            return;
    }
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control->setPalette(palette);
}

void setControlReadOnly(QObject *object, bool enabled)
{
    auto *control = qobject_cast<QWidget *>(object);
    if (!control)
        return;
    // A rich edit is switched by its read-only flag and its enabled state is left alone. A
    // disabled widget takes no mouse or keyboard input, which would stop scrolling as well.
    if (auto *rich = qobject_cast<DBRichEdit *>(control))
        rich->setReadOnly(!enabled);
    else
        control->setEnabled(enabled);
    if (!keepsItsColour(control))
        colourFor(control, enabled);
}

void setChildrenEnabled(QWidget *container, bool enabled, bool includeContainer)
{
    if (!container)
        return;
    // Without includeContainer the container's own state stays as it is, and Qt keeps the children
    // of a disabled container disabled even when they are enabled here.
    if (includeContainer) {
        container->setEnabled(enabled);
        colourFor(container, enabled);
    }
    for (QWidget *child : childWidgets(container))
        setControlReadOnly(child, enabled);
}

// Each level runs in its own guarded call. A date edit or a lookup combo is treated as one unit,
// so its inner widgets are not visited.
void enableDisableControl(QWidget *control, bool enabled)
{
    if (!control)
        return;
    guarded(QStringLiteral("EnableDisableControl"), [&] {
        if (qobject_cast<DBDateEdit *>(control)) {
            control->setEnabled(enabled);
            colourFor(control, enabled);
            return;
        }
        if (qobject_cast<DBLookupCombo *>(control)) {
            control->setEnabled(enabled);
            return;
        }
        control->setEnabled(enabled);
        const QList<QWidget *> children = childWidgets(control);
        const bool checkLike = qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control);
        // Two or more direct children mark a container, whose own colour is left while its
        // children are handled one by one.
        if (children.size() < 2 && !checkLike)
            colourFor(control, enabled);
        for (QWidget *child : children)
            enableDisableControl(child, enabled);
    });
}

// Colours by the enabled state the control already has and does not change that state, so a caller
// has to set it first.
void setCheckBoxEnabled(QWidget *control, bool colourWhenEnabled)
{
    if (!control || qobject_cast<DBCheckBox *>(control))
        return;
    if (!control->isEnabled())
        setControlColour(control, GridColours::instance().disabled());
    else if (colourWhenEnabled)
        setControlColour(control, QApplication::palette().color(QPalette::Base));
}

void checkBoxGroupClick(QCheckBox *clicked)
{
    if (checkGroupRunning || !clicked)
        return;
    checkGroupRunning = true;
    // Clears the flag on every way out, including the early return below and an exception. A flag
    // left set would make all later calls return at once.
    struct Clear
    {
        ~Clear() { checkGroupRunning = false; }
    } clear;
    // The box is set rather than toggled, so clicking the chosen one leaves it checked. setChecked
    // emits toggled, and a handler that calls back here is stopped by the flag.
    clicked->setChecked(true);
    QWidget *parent = clicked->parentWidget();
    if (!parent)
        return;
    // A box without the property reads as tag 0, so untagged boxes on one parent form a group.
    const int tag = clicked->property("tag").toInt();
    for (QCheckBox *box : parent->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (box != clicked && box->property("tag").toInt() == tag && box->objectName() != clicked->objectName())
            box->setChecked(false);
    }
}

// Hidden windows count as well, since topLevelWidgets lists them. The name must match in case.
bool formIsOpen(const QString &formName)
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == formName)
            return true;
    }
    return false;
}

// A label reaches its field through its buddy, whose dataSource and dataField properties give the
// data set and the field name. The label keeps its caption when the buddy, the source or the
// dictionary row is missing.
void assignFieldAliases(QWidget *form, Engine::DataSet *dictionary)
{
    if (!form || !fieldAliasesEnabled() || !dictionary || !dictionary->isActive())
        return;
    // Gives nullopt when the dictionary has no row for the field, an empty text when the user's
    // alias is empty or equals FieldAlias, and otherwise the user's alias. locate moves the
    // dictionary's current row, so the mapped name is copied out here, before a second lookup
    // moves it again.
    const auto aliasOf = [dictionary](const QString &table, const QString &field, QString *mapped) {
        if (!dictionary->locate(QStringLiteral("TableName;FieldName"), {table, field},
                                Engine::LocateOption::CaseInsensitive))
            return std::optional<QString>();
        const QString userAlias = dictionary->fieldByName(QStringLiteral("UserAlias"))->asString();
        const QString fieldAlias = dictionary->fieldByName(QStringLiteral("FieldAlias"))->asString();
        if (mapped)
            *mapped = dictionary->fieldByName(QStringLiteral("MappedField"))->asString();
        return std::optional<QString>(!userAlias.isEmpty() && userAlias != fieldAlias ? userAlias : QString());
    };
    guarded(QStringLiteral("AssignFieldAliases"), [&] {
        for (QLabel *label : form->findChildren<QLabel *>()) {
            QWidget *edit = label->buddy();
            if (!edit)
                continue;
            auto *source = qobject_cast<DataSource *>(edit->property("dataSource").value<QObject *>());
            const QString field = edit->property("dataField").toString();
            if (!source || field.isEmpty() || !source->dataSet())
                continue;
            Engine::DataSet &set = *source->dataSet();
            const Engine::Field *bound = set.findField(field);
            const QString table = bound ? aliasTableName(set, *bound) : QString();
            QString mapped;
            const std::optional<QString> alias = aliasOf(table, field, &mapped);
            if (!alias)
                continue;
            if (mapped.isEmpty()) {
                if (!alias->isEmpty())
                    label->setText(*alias);
                continue;
            }
            // A field mapped to another takes that field's alias; its own is ignored even when
            // this lookup yields nothing. The mapping is followed one step only, hence the
            // nullptr.
            const std::optional<QString> mappedAlias = aliasOf(table, mapped, nullptr);
            if (mappedAlias && !mappedAlias->isEmpty())
                label->setText(*mappedAlias);
        }
    });
}

// Searches from the end, so the last duplicate wins: for keys 5, 7, 5 and key 5 the match is at
// index 2 and the result is 3.
int tabIndexOfKey(const QList<int> &keys, int key)
{
    for (int i = int(keys.size()) - 1; i >= 0; --i) {
        if (keys.at(i) == key)
            return i + 1;
    }
    return -1;
}

void safeCall(const QString &routineName, const std::function<void()> &routine)
{
    guarded(routineName, routine);
}

// Counts samples, not the bytes QImage holds: a 32-bit picture without alpha counts 3 bytes a
// pixel. Alpha8 is tested before hasAlphaChannel because it would otherwise count 4. A kilobyte is
// 1000 bytes, so 800 x 600 at one bit gives "60.0Kb".
QString imageInfoText(const QImage &image)
{
    double bytesPerPixel = 3;
    if (image.depth() == 1)
        bytesPerPixel = 1.0 / 8;
    else if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16
             || image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Alpha8)
        bytesPerPixel = 1;
    else if (image.hasAlphaChannel())
        bytesPerPixel = 4;
    const double kilobytes = double(image.width()) * image.height() * bytesPerPixel / 1000;
    return QString::asprintf("%8.1f", kilobytes).trimmed() + QStringLiteral("Kb");
}

QString imageInfoText(const DBPictureView &view)
{
    return view.image().isNull() ? QStringLiteral("0Kb") : imageInfoText(view.image());
}

namespace {

const char *const DpiXKey = "DpiX";
const char *const DpiYKey = "DpiY";

// The text wins whenever it is a number, even 0. Otherwise dots per metre are converted: 3780 *
// 0.0254 is 96.01, which rounds to 96.
int storedDpi(const QImage &image, const char *key, int dotsPerMetre)
{
    bool ok = false;
    const int dpi = image.text(QLatin1String(key)).toInt(&ok);
    if (ok)
        return dpi;
    return dotsPerMetre > 0 ? qRound(dotsPerMetre * 0.0254) : 0;
}

int samplesOf(const QImage &image)
{
    // By the format: a colour picture of grey pixels still has three samples.
    if (image.depth() <= 8 || image.format() == QImage::Format_Grayscale16)
        return 1;
    return image.hasAlphaChannel() ? 4 : 3;
}

} // namespace

PictureParameters pictureParameters(const QImage &image)
{
    PictureParameters parameters;
    parameters.dpiX = storedDpi(image, DpiXKey, image.dotsPerMeterX());
    parameters.dpiY = storedDpi(image, DpiYKey, image.dotsPerMeterY());
    parameters.samplesPerPixel = samplesOf(image);
    parameters.bitsPerSample = image.depth() == 1 ? 1 : 8;
    return parameters;
}

void setPictureDpi(QImage &image, int dpiX, int dpiY)
{
    image.setText(QLatin1String(DpiXKey), QString::number(dpiX));
    image.setText(QLatin1String(DpiYKey), QString::number(dpiY));
    // Qt keeps its last resolution for 0; the text says what the picture states.
    image.setDotsPerMeterX(qRound(dpiX / 0.0254));
    image.setDotsPerMeterY(qRound(dpiY / 0.0254));
}

// A null picture or a resolution of 0 or less gives the picture back unchanged. From 96 to 192 the
// scale is 2, so 800 x 600 becomes 1600 x 1200.
QImage resizedImage(const QImage &image, int dotsPerInch, int samplesPerPixel)
{
    if (image.isNull() || dotsPerInch <= 0)
        return image;
    const int current = pictureParameters(image).dpiX;
    const double scale = double(dotsPerInch) / (current > 0 ? current : 96);
    // Rounding can reach 0: 10 pixels taken from 300 to 10 dots per inch give 0.33. An empty size
    // would make scaled return a null image, hence the minimum of 1.
    QImage result = image.scaled(qMax(1, qRound(image.width() * scale)), qMax(1, qRound(image.height() * scale)),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (samplesPerPixel == 1)
        result = result.convertToFormat(QImage::Format_Grayscale8);
    else if (samplesPerPixel == 3)
        result = result.convertToFormat(QImage::Format_RGB888);
    // The new resolution has to be stored with the result, because the next resize takes its scale
    // from it: a second call with the same value then has scale 1.
    setPictureDpi(result, dotsPerInch, dotsPerInch);
    return result;
}

void resizeImage(DBPictureView &view, int dotsPerInch, int samplesPerPixel)
{
    view.setImage(resizedImage(view.image(), dotsPerInch, samplesPerPixel));
}

QImage controlPicture(QWidget *control)
{
    if (auto *chart = qobject_cast<OrgChartView *>(control))
        return chart->renderChart();
    if (auto *grid = qobject_cast<DataGrid *>(control))
        return grid->renderAll();
    // A null control gives one white pixel. The fill is needed because a new QImage starts with
    // uninitialised pixels.
    QImage empty(control ? control->size() : QSize(1, 1), QImage::Format_RGB32);
    empty.fill(Qt::white);
    return empty;
}

void copyControlToClipboard(QWidget *control)
{
    QApplication::clipboard()->setImage(controlPicture(control));
}

} // namespace Toolkit
