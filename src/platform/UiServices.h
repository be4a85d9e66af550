#pragma once

#include <QString>
#include <QStringList>

// What the rules need of the screens, behind one interface: the program installs the Qt
// implementation, tests a scripted one, the web library one that answers with defaults.
// Nothing here includes a widget header.

// The message box kinds of the program's dialog.
enum class DialogKind {
    YesNo,
    OkCancel,
    YesNoCancel,
    YesNoBack,
    Ok,
    Error,
    DeleteConfirm,
    OkPicture,
    ContinueCancel,
    DeleteConfirmDetail, // the delete question with a third line of detail below it
};

// Button results, numbered as the program has always compared them.
enum class DialogResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, Back = 8, Continue = 9 };

struct DialogRequest
{
    DialogKind kind = DialogKind::Ok;
    QString caption;
    QString text;             // the shown lines joined with "\n"
    QStringList lines;        // first, second and third line as shown (empty ones hidden)
    bool withEntry = false;   // an entry field for a text
    QString entryText;        // initial text
    bool maskedEntry = false; // the entry shows stars (a password)
    QString picturePath;      // OkPicture only
};

struct DialogAnswer
{
    DialogResult result = DialogResult::None;
    QString entryText;
};

// The delete dialog ("Delete Synopsis"): what is deleted, an optional warning, the synopsis of the
// entries that go with it (lines ended by "\r") and up to three questions, each a ticked box.
struct DeleteDialogRequest
{
    QString message;
    QString warning;
    QString synopsis;
    QStringList questions;
};

struct DeleteDialogAnswer
{
    DialogResult result = DialogResult::None; // Yes goes on; anything else leaves all as it was
    QStringList answers;                      // "T" or "F" for each question, in order
};

class UiServices
{
public:
    virtual ~UiServices() = default;

    virtual DialogAnswer showDialog(const DialogRequest &request) = 0;
    // The delete dialog: the message, warning, synopsis and questions, and the answers.
    virtual DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request) = 0;
    // Its short form: a question and the associated entries that go with the record.
    DialogResult showDeleteDialog(const QString &text, const QStringList &associatedEntries);

    // Status bar: text of the first panel, the progress gauge (position of max; max 0 hides it).
    virtual void setStatusText(const QString &text) = 0;
    virtual void setProgress(int position, int maximum) = 0;
    virtual void setBusy(bool busy) = 0;
    // Text and enabled state of the gauge's panel (the status bar's second panel).
    virtual void setProgressPanel(const QString &text, bool enabled) { Q_UNUSED(text) Q_UNUSED(enabled) }
    virtual void beep() = 0;

    // Controls named by the rules (focus, error colour, a counter label's caption).
    virtual void focusControl(const QString &controlName) = 0;
    // Whether the named control is shown and enabled, so that it can take the focus.
    virtual bool controlCanFocus(const QString &controlName) { Q_UNUSED(controlName) return true; }
    virtual void setControlErrorColour(const QString &controlName, bool error) = 0;
    // False when there is no such label to show the caption.
    virtual bool setLabelCaption(const QString &labelName, const QString &caption) = 0;

    // A record lock could not be had: retry or abort.
    virtual bool askRetry(const QString &text) = 0;

    // The open dialog of a file-name edit, starting at the given file or folder: the chosen file,
    // empty when none was chosen.
    virtual QString askOpenFileName(const QString &caption, const QString &start)
    {
        Q_UNUSED(caption) Q_UNUSED(start) return QString();
    }

    // The installed implementation; never null (a default that answers Ok/Yes is installed).
    static UiServices &instance();
    static void install(UiServices *services); // not owned; nullptr restores the default
};

// Answers every question with its default and shows nothing; the web library uses it.
class DefaultUiServices : public UiServices
{
public:
    DialogAnswer showDialog(const DialogRequest &request) override;
    // Never Yes to a destructive question.
    DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request) override;
    void setStatusText(const QString &) override {}
    void setProgress(int, int) override {}
    void setBusy(bool) override {}
    void beep() override {}
    void focusControl(const QString &) override {}
    void setControlErrorColour(const QString &, bool) override {}
    bool setLabelCaption(const QString &, const QString &) override { return true; } // no forms to miss
    bool askRetry(const QString &) override { return false; }
};
