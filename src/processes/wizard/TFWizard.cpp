/*
 * Draws the wizard window and keeps it in step with its navigator. User actions go to the
 * navigator, which changes its state and calls back into showState; that method refreshes the
 * choice list, pages, texts and buttons. Page widgets are borrowed: lendPages puts those of the
 * current type into the stack, and takePagesBack detaches them before another type is shown or the
 * window goes. The m_closed flag keeps the clean-up from running twice.
 */
#include "TFWizard.h"

#include "WizardType.h"

#include "foundation/ErrorReport.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Pixel sizes of the fixed window. The page area gets the height left over: 486 - 101 - 44 = 341,
// less the thin line above the buttons.
constexpr int ClientWidth = 682;
constexpr int ClientHeight = 486;
constexpr int TopPanelHeight = 101;
constexpr int BottomPanelHeight = 44;
constexpr int ChoiceWidth = 244;
constexpr int ChoiceLines = 20;
constexpr int DescriptionWidth = 525;
constexpr int DescriptionHeight = 51;

QPushButton *button(const char *name, const char *caption, QWidget *parent)
{
    auto *made = new QPushButton(QLatin1String(caption), parent);
    made->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    made->setAutoDefault(false);
    return made;
}

} // namespace

TFWizard::TFWizard(QWidget *parent, Engine::Query *work)
    : QDialog(parent)
    , m_navigator(work)
{
    FormCreate();
    // Set only after FormCreate, because showState writes to the widgets made there.
    m_navigator.changed = [this] { showState(); };
}

TFWizard::~TFWizard()
{
    // The callback goes first, so that CloseWizard's notification cannot reach a window being
    // destroyed. With it gone showState no longer detaches the pages, so takePagesBack is called
    // directly; the base destructor deletes whatever is still a child.
    m_navigator.changed = nullptr;
    if (!m_closed)
        m_navigator.CloseWizard();
    takePagesBack();
}

void TFWizard::FormCreate()
{
    setObjectName(QStringLiteral("FWizard"));
    setWindowTitle(QStringLiteral("Wizards"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(ClientWidth, ClientHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(TopPanelHeight);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto *topRow = new QHBoxLayout(top);
    auto *texts = new QVBoxLayout;
    m_title = new QLabel(top);
    m_title->setObjectName(QStringLiteral("txtWizardTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    QPalette navy = m_title->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_title->setPalette(navy);
    m_pageTitle = new QLabel(top);
    m_pageTitle->setObjectName(QStringLiteral("txtWizardPageTitle"));
    m_pageDescription = new QLabel(top);
    m_pageDescription->setObjectName(QStringLiteral("txtWizardPageDesc"));
    m_pageDescription->setWordWrap(true);
    m_pageDescription->setFixedSize(DescriptionWidth, DescriptionHeight);
    m_pageDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(m_title);
    texts->addWidget(m_pageTitle);
    texts->addWidget(m_pageDescription);
    m_choice = new QComboBox(top);
    m_choice->setObjectName(QStringLiteral("cbWizardChoice"));
    m_choice->setFixedWidth(ChoiceWidth);
    m_choice->setMaxVisibleItems(ChoiceLines);
    m_choice->setEditable(false);
    topRow->addLayout(texts, 1);
    topRow->addWidget(m_choice, 0, Qt::AlignTop);
    column->addWidget(top);

    auto *pagePanel = new QWidget(this);
    pagePanel->setObjectName(QStringLiteral("pnlPage"));
    auto *pageStack = new QStackedLayout(pagePanel);
    m_pageCaption = new QLabel(QStringLiteral("Select a Wizard from the drop down box"), pagePanel);
    m_pageCaption->setAlignment(Qt::AlignCenter);
    m_pageCaption->setFont(bold);
    m_pages = new QStackedWidget(pagePanel);
    m_pages->setObjectName(QStringLiteral("pgWizard"));
    pageStack->addWidget(m_pageCaption);
    pageStack->addWidget(m_pages);
    column->addWidget(pagePanel, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setFixedHeight(BottomPanelHeight);
    auto *buttons = new QHBoxLayout(bottom);
    buttons->addStretch();
    m_back = button("BtnBack", "Previous", bottom);
    m_next = button("BtnNext", "Next", bottom);
    m_exit = button("btnExit", "Exit", bottom);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_exit);
    // Both stay hidden until showState learns from the navigator that they apply.
    m_back->hide();
    m_next->hide();
    column->addWidget(bottom);

    // The slots copy this lambda, since they outlive FormCreate.
    const auto guarded = [](const char *where, const std::function<void()> &body) {
        TovrinCommon::Guarded(QLatin1String(where), body);
    };
    connect(m_next, &QPushButton::clicked, this, [this, guarded] { guarded("TFWizard.BtnNextClick", [this] { m_navigator.Next(); }); });
    connect(m_back, &QPushButton::clicked, this, [this, guarded] { guarded("TFWizard.BtnBackClick", [this] { m_navigator.Previous(); }); });
    connect(m_exit, &QPushButton::clicked, this, &TFWizard::btnExitClick);
    // The activated signal comes from the user's picks alone, and also when the shown line is
    // picked again, which sets the same wizard up afresh.
    connect(m_choice, qOverload<int>(&QComboBox::activated), this, &TFWizard::cbWizardChoiceCloseUp);
}

void TFWizard::Execute(int type, const QString &data, bool fromMain, const QString &action)
{
    m_navigator.Execute(type, data, fromMain, action);
}

bool TFWizard::AllowTabChange(int index)
{
    return m_navigator.AllowTabChange(index);
}

void TFWizard::ProcessChoice()
{
    TovrinCommon::Guarded(QStringLiteral("TFWizardCustom.ProcessChoice"), [this] { m_navigator.ProcessChoice(); });
}

void TFWizard::cbWizardChoiceCloseUp(int line)
{
    TovrinCommon::Guarded(QStringLiteral("TFWizard.cbWizardChoiceCloseUp"), [this, line] { m_navigator.chooseLine(line); });
}

void TFWizard::btnExitClick()
{
    // Asking comes before close(); closeEvent then sets m_closed, so done() does not ask a second
    // time.
    if (m_navigator.Exit())
        close();
}

void TFWizard::done(int result)
{
    // Escape asks as Exit does.
    if (!m_closed && !m_navigator.Exit())
        return;
    QDialog::done(result);
    if (!m_closed) {
        m_closed = true;
        m_navigator.CloseWizard();
    }
}

void TFWizard::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent rejects a visible dialog, which leads into done(); setting the flag
    // first makes done() skip both the question and a second clean-up.
    if (!m_closed) {
        m_closed = true;
        m_navigator.CloseWizard();
    }
    QDialog::closeEvent(event);
}

void TFWizard::showChoices()
{
    if (m_shownChoices != m_navigator.choiceLines()) {
        m_shownChoices = m_navigator.choiceLines();
        const QSignalBlocker quiet(m_choice);
        m_choice->clear();
        m_choice->addItems(m_shownChoices);
    }
    // Checked after the refill, because clear() and addItems() move the current line themselves.
    if (m_choice->currentIndex() != m_navigator.choiceIndex()) {
        const QSignalBlocker quiet(m_choice);
        m_choice->setCurrentIndex(m_navigator.choiceIndex());
    }
}

void TFWizard::takePagesBack()
{
    // removeWidget neither deletes nor reparents a page, so a type's page is also given back
    // without a parent. The rest move down as one leaves, hence index 0 each time.
    while (m_pages->count() > 0) {
        QWidget *page = m_pages->widget(0);
        m_pages->removeWidget(page);
        page->hide();
        if (!m_blankPages.contains(page))
            page->setParent(nullptr);
    }
    qDeleteAll(m_blankPages);
    m_blankPages.clear();
    m_shownType = nullptr;
}

void TFWizard::lendPages()
{
    WizardType *type = m_navigator.currentType();
    // The navigator reuses its type objects, so choosing the same wizard again yields the same
    // pointer and the pages stay where they are.
    if (type == m_shownType)
        return;
    takePagesBack();
    m_shownType = type;
    if (!type)
        return;
    for (int page = 1; page <= type->pageCount(); ++page) {
        QWidget *widget = type->page(page);
        // A blank fills the gap so that stack positions match page numbers: page 3 sits at index 2
        // even when page 2 has no widget.
        if (!widget) {
            widget = new QWidget;
            m_blankPages << widget;
        }
        widget->setObjectName(widget->objectName().isEmpty() ? QStringLiteral("tsWizardPage_%1").arg(page)
                                                             : widget->objectName());
        m_pages->addWidget(widget);
    }
    if (QWidget *process = type->processButton()) {
        // A type can be lent more than once, for example 5, then 7, then 5 again. Without this the
        // second loan would add a second connection, and one click would run ProcessChoice twice.
        disconnect(process, nullptr, this, nullptr);
        if (auto *clickable = qobject_cast<QAbstractButton *>(process))
            connect(clickable, &QAbstractButton::clicked, this, &TFWizard::ProcessChoice);
    }
}

void TFWizard::showState()
{
    // A notification that arrives while the widgets are being updated is dropped, which prevents
    // recursion.
    if (m_showing)
        return;
    m_showing = true;
    showChoices();
    lendPages();
    // The cast relies on FormCreate having given this panel a QStackedLayout; it switches between
    // the prompt caption and the pages.
    auto *pageStack = static_cast<QStackedLayout *>(m_pages->parentWidget()->layout());
    pageStack->setCurrentWidget(m_shownType ? static_cast<QWidget *>(m_pages) : m_pageCaption);
    if (m_shownType && m_navigator.activeIndex() < m_pages->count())
        m_pages->setCurrentIndex(m_navigator.activeIndex());
    m_title->setText(m_navigator.title());
    m_pageTitle->setText(m_navigator.pageTitle());
    m_pageDescription->setText(m_navigator.pageDescription());
    m_back->setVisible(m_navigator.previousVisible());
    m_next->setVisible(m_navigator.nextVisible());
    m_exit->setVisible(true);
    if (m_shownType)
        if (QWidget *process = m_shownType->processButton())
            process->setEnabled(m_navigator.processEnabled());
    m_showing = false;
}
