#pragma once

#include <QDialog>

// The full-screen list window ("Maximum View"): maximised, 625 x 480 when restored, with no
// controls of its own; the main window lends it a list while it is shown.
class TFFullScreen : public QDialog
{
    Q_OBJECT
public:
    explicit TFFullScreen(QWidget *parent = nullptr);

    // Shows the list in the window modally and gives it back to its former parent, at its place
    // in the parent's layout, however the window closes.
    static void showList(QWidget &list, QWidget *parent = nullptr);
};
