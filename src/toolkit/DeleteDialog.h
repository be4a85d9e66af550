#pragma once

#include "platform/UiServices.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;

namespace Toolkit {

// The delete confirmation ("Delete Synopsis"): what the deletion removes, an optional warning,
// up to three delete options and the associated entries that go with the record, stacked
// panels over the Yes and No buttons.
class DeleteDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Width = 314;
    static constexpr int MessageHeight = 33;
    static constexpr int WarningHeight = 54;
    static constexpr int ButtonsHeight = 33;
    static constexpr int MaxOptions = 3;
    // Modal results, as the callers compare them.
    static constexpr int ResultYes = 6;
    static constexpr int ResultNo = 7;
    static constexpr int ResultFailed = 2;

    // Which panels show and how high the window is.
    struct Layout
    {
        bool warningShown = false;
        int optionCount = 0;
        int optionsHeight = 0;      // when shown
        bool associatedShown = false;
        int associatedHeight = 0;   // the extra height for the associated entries
        int height = 0;
    };
    static Layout layoutFor(const QString &warning, const QString &associated, int optionCount, int screenHeight);
    // Option lists are ';'-separated items; a trailing ';' ends the list.
    static QStringList optionItems(const QString &text);

    DeleteDialog(const QString &message, const QString &warning, const QString &associated,
                 const QString &optionStates, const QString &optionCaptions, QWidget *parent = nullptr);

    const Layout &dialogLayout() const { return m_layout; }
    // "T;" or "F;" for each of the three boxes, hidden ones included.
    QString optionStates() const;
    QCheckBox *optionBox(int index) const { return m_boxes[index]; }
    QFrame *panel(const QString &name) const;

private:
    QFrame *addPanel(const QString &name, int height);
    Layout m_layout;
    QCheckBox *m_boxes[MaxOptions] = {};
};

// Shows the delete dialog modally and returns 6 (Yes) or 7 (No), 2 when it failed or was
// closed otherwise. optionStates comes back as three "T;"/"F;" items.
int displayDeleteDialog(const QString &message, const QString &warning, const QString &associated,
                        QString &optionStates, const QString &optionCaptions, QWidget *parent = nullptr);

// The UI services' form of the question: the text and the associated entries, no warning and
// no options. Yes or No; anything else counts as No.
DialogResult showDeleteDialog(const QString &text, const QStringList &associatedEntries, QWidget *parent = nullptr);
// The whole question: message, warning, synopsis and the questions, each shown ticked; the
// answers come back "T" or "F" in the questions' order. Yes or No; anything else counts as No.
DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request, QWidget *parent = nullptr);

} // namespace Toolkit
