#pragma once

#include <QString>

class QWidget;
class WizardNavigator;

// What one wizard type adds to the wizard shell: its step pages and the work done on them. The
// shell's rules (which page may be entered, visited marks, the buttons) live in WizardNavigator;
// a type answers its hooks. One object per type lives for the shell's life, made when the type
// is first set up.
class WizardType
{
public:
    virtual ~WizardType() = default;

    virtual int pageCount() const = 0;
    // The widget of a page (1-based), owned by the type; nullptr lets the shell show an empty page.
    virtual QWidget *page(int page)
    {
        Q_UNUSED(page)
        return nullptr;
    }

    // A step's title (after "Step n: ") and description; false when the type has no texts for it.
    struct PageText
    {
        QString title;
        QString description;
    };
    virtual bool pageText(int page, PageText &text) const
    {
        Q_UNUSED(page) Q_UNUSED(text)
        return false;
    }

    // The type's own set-up, after the navigator set its globals and before page 1 is prepared.
    virtual void Initialise(WizardNavigator &wizard) { Q_UNUSED(wizard) }
    // A page entered (1-based): as a rule its content is built only while its visited mark is 0.
    virtual void PreparePage(WizardNavigator &wizard, int page) { Q_UNUSED(wizard) Q_UNUSED(page) }
    // After the page's preparation: true keeps Next hidden on it, when the page found nothing to
    // go on with; otherwise Next shows on every page but the last.
    virtual bool keepsNextHidden(int page) const
    {
        Q_UNUSED(page)
        return false;
    }
    // May the page of that 0-based index be entered? index is the 1-based number of the page
    // before it. A refusal's message is shown unless empty.
    virtual bool AllowTabChangeCustom(WizardNavigator &wizard, int index, QString &message)
    {
        Q_UNUSED(wizard) Q_UNUSED(index) Q_UNUSED(message)
        return true;
    }

    // The page holding the type's Process button (1-based), 0 for none, and the button, whose
    // click runs WizardNavigator::ProcessChoice and which the shell enables as the navigator says.
    virtual int processPage() const { return 0; }
    virtual QWidget *processButton() { return nullptr; }
    // The Process button's work for the active page; true when it wrote to the database.
    virtual bool ProcessChoice(WizardNavigator &wizard)
    {
        Q_UNUSED(wizard)
        return false;
    }
    // A processed leave batch reopened for printing or export: the batches offered.
    virtual void LoadProcessNumbers(WizardNavigator &wizard) { Q_UNUSED(wizard) }
    // The shell closes: free the type's work windows and tables.
    virtual void Close(WizardNavigator &wizard) { Q_UNUSED(wizard) }
};
