#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

class PictureCanvas;
class QDoubleSpinBox;
class QLabel;
namespace Toolkit {
class DBPictureView;
}

// The picture editor of a record's picture field ("Manipulate Graphic"): a working picture and
// the starting one, the commands of its toolbar (files, clipboard, scanner, quality, colours,
// flips, rotations, resolution, crop, undo, adjustments), the picture's information and its
// size in centimetres. Accept stores the working picture in the record; Cancel changes nothing.
class TFGraphicManipulate : public QDialog
{
    Q_OBJECT
public:
    explicit TFGraphicManipulate(QWidget *parent = nullptr);
    ~TFGraphicManipulate() override;

    void Execute(Toolkit::DBPictureView &view);

    // A command of the toolbar by its button name ("btnPrintHigh"); false when there is none.
    bool runCommand(const QString &name);
    QStringList commandNames() const;
    void setWorkingPicture(const QImage &picture); // a change, undoable
    const QImage &workingPicture() const;
    const QImage &startingPicture() const { return m_start; }
    void setSelection(const QRect &selection);

    // The size fields as the user leaves them.
    void widthLeft(double centimetres);
    void heightLeft(double centimetres);
    double widthField() const;
    double heightField() const;
    void changeSizeNow();
    void original();
    // The information lines: colours, DPI, pixels, centimetres, memory.
    QStringList information() const;

    void btnOKClick();

private:
    struct Command;
    static const Command Commands[];

    void buildToolBar();
    void change(const QImage &picture);
    void refreshInformation();
    void withProgress(const std::function<void()> &work);
    void setResolution(int dpi, int samples);
    void rotate(int degrees);
    void openFile();
    void saveFile();
    void cut();
    void copy();
    void paste();
    void scan();
    void crop();
    void undo();
    void advanced();

    QPointer<Toolkit::DBPictureView> m_view;
    PictureCanvas *m_working;
    PictureCanvas *m_starting;
    QImage m_start;
    QList<QImage> m_undo;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QLabel *m_colours, *m_dpi, *m_pixels, *m_centimetres, *m_memory;
    double m_lastWidth = 0;
    double m_lastHeight = 0;
    bool m_refreshing = false;
};
