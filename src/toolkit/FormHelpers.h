#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QObject;
class QWidget;

namespace Engine {
class DataSet;
}

namespace Toolkit {

class DBPictureView;

// Helpers with which screens switch groups of controls between editable and read-only,
// make check boxes of a group exclusive, caption labels with the user's field aliases and so
// on. Disabled edit controls take the installation's "Field Disabled" colour, enabled ones the
// window colour; labels, panels, check boxes and tool buttons keep theirs.

void setControlReadOnly(QObject *control, bool enabled);
void setChildrenEnabled(QWidget *container, bool enabled, bool includeContainer);
void enableDisableControl(QWidget *control, bool enabled);
void setCheckBoxEnabled(QWidget *control, bool colourWhenEnabled);
// The background colour an edit control shows (for tests and the error colour).
QColor controlColour(const QWidget *control);
void setControlColour(QWidget *control, const QColor &colour);
bool keepsItsColour(const QWidget *control);

// Check boxes that act as one choice: the clicked box is checked and the others on the same
// parent with the same tag property are unchecked. Unchecking a sibling does not start
// another run.
void checkBoxGroupClick(QCheckBox *clicked);

// True when a window with that object name exists.
bool formIsOpen(const QString &formName);

// Captions the labels of a form (those with a buddy bound to a field) with the user's aliases,
// while field aliases are on.
void assignFieldAliases(QWidget *form, Engine::DataSet *fieldDictionary);

// 1-based position of the last entry equal to the key; -1 when none.
int tabIndexOfKey(const QList<int> &keys, int key);

// Runs the routine; an error is reported as "(PRG) " + the routine's name.
void safeCall(const QString &routineName, const std::function<void()> &routine);

// Memory size of a picture: "921.6Kb" for 640 x 480 with three samples a pixel.
QString imageInfoText(const QImage &image);
QString imageInfoText(const DBPictureView &view);
// What a picture carries beside its pixels: whole dots per inch across and down (0 when it
// states none) and its samples per pixel of so many bits. Kept with the picture as whole
// numbers, so 96 stays 96 however often it is stored and read.
struct PictureParameters
{
    int dpiX = 0;
    int dpiY = 0;
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
};
PictureParameters pictureParameters(const QImage &image);
void setPictureDpi(QImage &image, int dpiX, int dpiY);
// Resamples a picture to a new resolution (dots per inch), without smoothing: width and height
// scale by the new resolution over the old horizontal one (a picture that states none, or 0,
// counts as 96). With samples given (1 grey or 3 colour, 8 bits each) the picture takes them.
QImage resizedImage(const QImage &image, int dotsPerInch, int samplesPerPixel = 0);
void resizeImage(DBPictureView &view, int dotsPerInch, int samplesPerPixel = 0);

// Puts a picture of an organisation chart or a grid at its full extent on the clipboard; any
// other control gives an empty picture of its size.
QImage controlPicture(QWidget *control);
void copyControlToClipboard(QWidget *control);

} // namespace Toolkit
