/*
 * Builds and runs a modal Yes/No question whose height is worked out before any widget exists. The
 * constructor keeps the result of layoutFor in m_layout and takes from it which panels to hide and
 * how high to fix the window. displayDeleteDialog runs the dialog inside guarded and hands the box
 * states back through its optionStates argument; both showDeleteDialog forms go through it and
 * reduce the result to Yes or No. Options travel as ';'-separated strings in both directions, with
 * optionItems as the splitter.
 */
#include "DeleteDialog.h"

#include "ErrorReport.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Toolkit {

namespace {

// Counts lines whichever of the three line endings is used: "a\r\nb\r" gives 2. Empty text gives
// 1, so layoutFor tests for empty text before it calls this.
int lineCount(const QString &text)
{
    QString lines = text;
    // The pair must go first; replacing a lone '\r' first would turn "\r\n" into two line ends and
    // count one line too many.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Just one closing line end is dropped, so a blank last line still counts: "a\n\n" gives 2.
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    return int(lines.count(QLatin1Char('\n'))) + 1;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Only the item after a closing ';' is dropped: "T;F;" gives two items. Empty items in the middle
// stay, as in "A;;B", because states and captions are matched by position.
QStringList DeleteDialog::optionItems(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList items = text.split(QLatin1Char(';'));
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

// Pure arithmetic with no widgets involved. A message alone needs 33 + 33 + 36 = 102. Two
// associated lines add 16 * 2 + 26 = 58, three options 3 * 20 + 26 = 86 and a warning 54, which
// makes 300 with all of them.
DeleteDialog::Layout DeleteDialog::layoutFor(const QString &warning, const QString &associated, int optionCount,
                                             int screenHeight)
{
    Layout layout;
    layout.associatedShown = !associated.isEmpty();
    layout.associatedHeight = layout.associatedShown ? 16 * lineCount(associated) + 26 : 0;
    layout.warningShown = !warning.isEmpty();
    // Only three boxes exist: more states than that would leave empty rows.
    layout.optionCount = qMin(optionCount, int(MaxOptions));
    layout.optionsHeight = layout.optionCount > 0 ? layout.optionCount * 20 + 26 : 0;
    int height = MessageHeight + layout.associatedHeight + ButtonsHeight + 36;
    if (layout.optionCount > 0)
        height += layout.optionsHeight;
    if (layout.warningShown)
        height += WarningHeight;
    // A window that would come within 20 pixels of the screen height takes the whole height
    // instead: on a screen of 768, 748 stays as it is and 749 becomes 768.
    layout.height = height > screenHeight - 20 ? screenHeight : height;
    return layout;
}

DeleteDialog::DeleteDialog(const QString &message, const QString &warning, const QString &associated,
                           const QString &optionStates, const QString &optionCaptions, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Delete Synopsis"));
    setObjectName(QStringLiteral("FDelete"));
    const QStringList states = optionItems(optionStates);
    const QStringList captions = optionItems(optionCaptions);
    // Measured on the parent's screen, since the primary one may have another height; 768 stands
    // in when there is no screen at all.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    // The states, not the captions, decide how many options show. A state without a caption still
    // gets its box, with an empty text from captions.value().
    m_layout = layoutFor(warning, associated, int(states.size()), screenHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame *messagePanel = addPanel(QStringLiteral("pnlMessage"), MessageHeight);
    auto *messageLabel = new QLabel(message, messagePanel);
    messageLabel->setObjectName(QStringLiteral("lblDeleteMsg"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messagePanel->layout()->addWidget(messageLabel);

    QFrame *warningPanel = addPanel(QStringLiteral("pnlWarning"), WarningHeight);
    warningPanel->layout()->addWidget(heading(QStringLiteral("Warning"), warningPanel));
    auto *warningLabel = new QLabel(warning, warningPanel);
    warningLabel->setObjectName(QStringLiteral("lblWarning"));
    warningLabel->setWordWrap(true);
    warningPanel->layout()->addWidget(warningLabel);
    warningPanel->setVisible(m_layout.warningShown);

    // optionsHeight is 0 without options; the panel then gets a height of 1 and is hidden below.
    QFrame *optionsPanel = addPanel(QStringLiteral("pnlOptions"), qMax(m_layout.optionsHeight, 1));
    optionsPanel->layout()->addWidget(heading(QStringLiteral("Delete Options"), optionsPanel));
    // Every box is created even when it stays hidden, because optionStates() reads all entries of
    // m_boxes without a null check.
    for (int i = 0; i < MaxOptions; ++i) {
        m_boxes[i] = new QCheckBox(optionsPanel);
        m_boxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        m_boxes[i]->setFixedSize(300, 19);
        optionsPanel->layout()->addWidget(m_boxes[i]);
        const bool shown = i < m_layout.optionCount;
        m_boxes[i]->setVisible(shown);
        if (shown) {
            // Only an exact "T" ticks the box; any other text leaves it clear.
            m_boxes[i]->setChecked(states.at(i) == QLatin1String("T"));
            m_boxes[i]->setText(captions.value(i));
        }
    }
    optionsPanel->setVisible(m_layout.optionCount > 0);

    // Not made with addPanel, which would fix its height: this panel stretches over whatever the
    // fixed panels leave free.
    auto *associatedPanel = new QFrame(this);
    associatedPanel->setObjectName(QStringLiteral("pnlAssociated"));
    auto *associatedLayout = new QVBoxLayout(associatedPanel);
    associatedLayout->setContentsMargins(8, 2, 8, 2);
    associatedLayout->addWidget(heading(QStringLiteral("Associated entries will be deleted"), associatedPanel));
    QString entries = associated;
    entries.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto *associatedLabel = new QLabel(entries, associatedPanel);
    associatedLabel->setObjectName(QStringLiteral("lblAssociated"));
    associatedLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    associatedLayout->addWidget(associatedLabel, 1);
    layout->addWidget(associatedPanel, 1);
    associatedPanel->setVisible(m_layout.associatedShown);
    // With the associated panel hidden, the stretch takes up the spare height in its place and
    // keeps the buttons at the bottom edge.
    if (!m_layout.associatedShown)
        layout->addStretch(1);

    QFrame *buttons = addPanel(QStringLiteral("pnlChoose"), ButtonsHeight);
    // A widget accepts a single layout, so the vertical one from addPanel has to go before the
    // horizontal one can be installed. The panel is still empty here, so no widget loses its
    // place.
    delete buttons->layout();
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(8, 2, 8, 2);
    auto *yes = new QPushButton(tr("&Yes"), buttons);
    auto *no = new QPushButton(tr("&No"), buttons);
    yes->setObjectName(QStringLiteral("btnYes"));
    no->setObjectName(QStringLiteral("btnNo"));
    buttonLayout->addStretch();
    buttonLayout->addWidget(yes);
    buttonLayout->addWidget(no);
    buttonLayout->addStretch();
    connect(yes, &QPushButton::clicked, this, [this] { done(ResultYes); });
    connect(no, &QPushButton::clicked, this, [this] { done(ResultNo); });
    // Enter answers No unless another button has the focus.
    no->setDefault(true);

    setFixedSize(Width, m_layout.height);
}

// Appends the panel to the dialog's own layout, so the order of calls is the order from top to
// bottom. That layout must already be installed, and the dialog owns the panel as its parent.
QFrame *DeleteDialog::addPanel(const QString &name, int height)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFixedHeight(height);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 2, 8, 2);
    panelLayout->setSpacing(1);
    layout()->addWidget(panel);
    return panel;
}

// Looks the panel up by object name, such as "pnlWarning"; an unknown name gives nullptr.
QFrame *DeleteDialog::panel(const QString &name) const
{
    return findChild<QFrame *>(name);
}

// Two options with the first ticked give "T;F;F;": the hidden third box was never ticked and
// counts as "F".
QString DeleteDialog::optionStates() const
{
    QString states;
    for (const QCheckBox *box : m_boxes)
        states += box->isChecked() ? QStringLiteral("T;") : QStringLiteral("F;");
    return states;
}

int displayDeleteDialog(const QString &message, const QString &warning, const QString &associated,
                        QString &optionStates, const QString &optionCaptions, QWidget *parent)
{
    // Set beforehand so that an exception caught by guarded leaves the failed result standing.
    int result = DeleteDialog::ResultFailed;
    guarded(QStringLiteral("TovrinCommon.DisplayDeleteDialog"), [&] {
        DeleteDialog dialog(message, warning, associated, optionStates, optionCaptions, parent);
        const int answer = dialog.exec();
        // Written back whatever the answer was, so after No or a plain close the caller's string
        // also holds the boxes' last states.
        optionStates = dialog.optionStates();
        // Escape or the window's close button ends exec() with QDialog's own rejected code, 0,
        // which is turned into ResultFailed here.
        result = answer == DeleteDialog::ResultYes || answer == DeleteDialog::ResultNo ? answer
                                                                                       : DeleteDialog::ResultFailed;
    });
    return result;
}

DialogResult showDeleteDialog(const QString &text, const QStringList &associatedEntries, QWidget *parent)
{
    // Needed only because displayDeleteDialog takes the states by reference. An empty entry list
    // joins to an empty string, which hides the associated panel.
    QString states;
    const int result = displayDeleteDialog(text, QString(), associatedEntries.join(QLatin1Char('\r')), states,
                                           QString(), parent);
    return result == DeleteDialog::ResultYes ? DialogResult::Yes : DialogResult::No;
}

DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request, QWidget *parent)
{
    // Questions beyond the third are cut off before the strings are built, so the answers match
    // the questions shown and can be fewer than those requested.
    const QStringList questions = request.questions.mid(0, DeleteDialog::MaxOptions);
    QString states;
    QString captions;
    for (const QString &question : questions) {
        states += QStringLiteral("T;");
        captions += question + QLatin1Char(';');
    }
    const int result = displayDeleteDialog(request.message, request.warning, request.synopsis, states, captions, parent);
    DeleteDialogAnswer answer;
    answer.result = result == DeleteDialog::ResultYes ? DialogResult::Yes : DialogResult::No;
    // Three states come back however many questions were asked; only the first questions.size() of
    // them are copied into the answers.
    const QStringList ticks = DeleteDialog::optionItems(states);
    for (qsizetype i = 0; i < questions.size(); ++i)
        answer.answers << ticks.value(i, QStringLiteral("F"));
    return answer;
}

} // namespace Toolkit
