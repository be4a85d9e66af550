/*
 * Builds a row of buttons from a table and keeps their enabled state in step with a data source.
 * The source's signals lead to updateButtons(). A click goes to press(), which announces it, has
 * act() carry it out on the dataset unless m_suppress is set, and then refreshes the buttons. With
 * no source, or an inactive one, every button is disabled.
 */
#include "RecordNavigator.h"

#include "DataSource.h"
#include "ErrorReport.h"
#include "StyleIcons.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace Toolkit {

namespace {

struct ButtonInfo
{
    RecordNavigator::Button button;
    const char *name;
    const char *hint;
    QStyle::StandardPixmap icon;
};

// The order here is the order on screen. updateButtons() uses each of these buttons without a null
// test, so none of the entries can be dropped alone.
const ButtonInfo Buttons[] = {
    {RecordNavigator::First, "First", "First record", QStyle::SP_MediaSkipBackward},
    {RecordNavigator::Prior, "Prior", "Prior record", QStyle::SP_MediaSeekBackward},
    {RecordNavigator::Next, "Next", "Next record", QStyle::SP_MediaSeekForward},
    {RecordNavigator::Last, "Last", "Last record", QStyle::SP_MediaSkipForward},
    {RecordNavigator::Insert, "Insert", "Insert record", QStyle::SP_FileDialogNewFolder},
    {RecordNavigator::Delete, "Delete", "Delete record", QStyle::SP_TrashIcon},
    {RecordNavigator::Post, "Post", "Post edit", QStyle::SP_DialogApplyButton},
    {RecordNavigator::Cancel, "Cancel", "Cancel edit", QStyle::SP_DialogCancelButton},
};

} // namespace

RecordNavigator::RecordNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonInfo &info : Buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(info.name));
        button->setText(QLatin1String(info.name));
        button->setToolTip(QLatin1String(info.hint));
        button->setIcon(standardIcon(*style(), info.icon));
        button->setAutoRaise(true);
        layout->addWidget(button);
        m_buttons.insert(info.button, button);
        const Button which = info.button;
        connect(button, &QToolButton::clicked, this, [this, which] { press(which); });
    }
    layout->addStretch();
    // Hidden at first but still enabled and disabled with the others, so setButtonVisible() can
    // show them at any moment in the right state.
    setButtonVisible(Post, false);
    setButtonVisible(Cancel, false);
    updateButtons();
}

void RecordNavigator::setDataSource(DataSource *source)
{
    // Otherwise the former source would go on triggering updates here.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        for (auto signal : {&DataSource::scrolled, &DataSource::stateChanged, &DataSource::dataChanged,
                            &DataSource::dataSetReplaced})
            connect(source, signal, this, &RecordNavigator::updateButtons);
        connect(source, &DataSource::controlsEnabledChanged, this, &RecordNavigator::updateButtons);
    }
    updateButtons();
}

QToolButton *RecordNavigator::button(Button which) const
{
    return m_buttons.value(which);
}

void RecordNavigator::setButtonVisible(Button which, bool visible)
{
    if (QToolButton *b = button(which))
        b->setVisible(visible);
}

void RecordNavigator::updateButtons()
{
    // An inactive source counts as none. Whenever set is not null, m_source is not null either,
    // which the read-only test below relies on.
    Engine::DataSet *set = m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
    const bool browsing = set && !set->isEditing();
    const bool hasRows = set && !set->isEmpty();
    const bool canMoveBack = browsing && hasRows && !set->bof();
    const bool canMoveOn = browsing && hasRows && !set->eof();
    const bool canWrite = set && !m_source->isReadOnly();
    button(First)->setEnabled(canMoveBack);
    button(Prior)->setEnabled(canMoveBack);
    button(Next)->setEnabled(canMoveOn);
    button(Last)->setEnabled(canMoveOn);
    // Stays enabled while an existing record is being edited, unlike the moves and Delete, but not
    // while a new one is being inserted.
    button(Insert)->setEnabled(canWrite && set->state() != Engine::DataSetState::Insert);
    button(Delete)->setEnabled(canWrite && hasRows && browsing);
    button(Post)->setEnabled(set && set->isEditing());
    button(Cancel)->setEnabled(set && set->isEditing());
    emit buttonsUpdated();
}

void RecordNavigator::press(Button which)
{
    QToolButton *b = button(which);
    if (!b || !b->isEnabled())
        return;
    // Emitted before the action, so a slot still finds the dataset as it was and, when m_suppress
    // is set, can do the work itself.
    emit clicked(which);
    if (!m_suppress)
        act(which);
    updateButtons();
}

void RecordNavigator::act(Button which)
{
    // Looked up afresh, because a slot of clicked() may have closed or changed the source.
    Engine::DataSet *set = m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
    if (!set)
        return;
    guarded(QStringLiteral("RecordNavigator.Click"), [&] {
        switch (which) {
        case First: set->first(); break;
        case Prior: set->prior(); break;
        case Next: set->next(); break;
        case Last: set->last(); break;
        case Insert: set->insert(); break;
        case Delete:
            // Without a confirmation callback the record is deleted unasked; a callback that
            // returns false keeps it.
            if (!m_confirmDelete || m_confirmDelete())
                set->deleteRecord();
            break;
        // Post goes through the data source, while the other actions call the dataset directly.
        case Post: m_source->post(); break;
        case Cancel: set->cancel(); break;
        }
    });
}

} // namespace Toolkit
