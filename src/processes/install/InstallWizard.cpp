/*
 * Lets the user pick a coding standard, assign its kinds to incident categories and import its
 * codes; a second page for countries is only displayed. Picking a standard fills in default
 * categories and works out the file path, and processing turns the category boxes into a plan,
 * asks for consent and hands over to OhsStandard. The category boxes are themselves the store of
 * the choice: a box's position is the kind's number. Pages are built once, on first use, and most
 * members are null before that.
 */
#include "InstallWizard.h"

#include "processes/pages/PageWidgets.h"
#include "processes/wizard/WizardNavigator.h"

#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "shared/DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageWidgets;

namespace {

const QString StandardDescription = QStringLiteral(
    "Import consists of 3 categories being mechanism, agent and nature.  You can choose in which of the 9 available "
    "categories, these are to belong in.  Defaults are used for your convenience. \r\rBodily location is imported "
    "into the Body Parts table area.\r\rAll previous values in the chosen 3 category tables and Body Parts will be "
    "deleted.");

QLabel *wrappedLabel(const char *name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

// The program's common module: the code table, list descriptions, field dictionary and keys.
InstallSources programSources()
{
    InstallSources found;
    found.importFolder = OhsStandard::programImportFolder();
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    if (!common)
        return found;
    // A component that is missing or of another type becomes null here. The cursors are set only
    // when all four are found; otherwise they stay empty and ProcessChoice returns false without
    // touching any data.
    auto *codes = dynamic_cast<Engine::Table *>(common->component(QStringLiteral("TcomTableCode")));
    Engine::DataSet *lists = common->component(QStringLiteral("TcomTableList"));
    auto *fields = dynamic_cast<Engine::Table *>(common->component(QStringLiteral("TcomFieldDef")));
    auto *checkKey = dynamic_cast<Engine::Table *>(common->component(QStringLiteral("TcomCheckKey")));
    if (codes && lists && fields && checkKey)
        found.cursors.emplace(OhsStandard::Cursors{*codes, *lists, *fields, {*checkKey, *codes}});
    return found;
}

} // namespace

InstallWizard::InstallWizard(SourcesProvider sources) : m_sources(std::move(sources)) {}

// The pages are held as raw pointers and deleted here with their controls, so whoever displays
// them must not have destroyed them earlier.
InstallWizard::~InstallWizard()
{
    qDeleteAll(m_pages);
}

// Asked afresh on each call instead of being kept, so a change of folder or tables is picked up;
// an empty provider means the program's own module.
InstallSources InstallWizard::sources() const
{
    return m_sources ? m_sources() : programSources();
}

bool InstallWizard::pageText(int page, PageText &text) const
{
    static const QList<PageText> texts{
        {QStringLiteral("Choose an OHS standard for populating tables with"),
         QStringLiteral("Various standards exist. If the one you use is available in the list you can have the "
                        "standard codes imported into the category (and other) tables automatically for you.\r"
                        "Please contact us if you there is an OHS standard you would like included.")},
        {QStringLiteral("Choose a country for populating tables with"),
         QStringLiteral("To allow automated entry of address suburbs and postcodes (zip codes) and international "
                        "and area phone codes, select a country.  If the desired country is not listed, you can "
                        "specify a text file to import from. \rSee documentation for further instruction on "
                        "doing this.")},
    };
    return pageTextOf(texts, page, text);
}

void InstallWizard::buildPages()
{
    // Several entry points call this first, in whatever order the wizard uses them. A second build
    // would replace the control pointers and lose the user's choices.
    if (!m_pages.isEmpty())
        return;
    m_pages = makePages(pageCount(), QStringLiteral("tsWzdInstall_%1"));
    buildStandardPage(m_pages.at(0));
    buildCountryPage(m_pages.at(1));
}

void InstallWizard::buildStandardPage(QWidget *page)
{
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    m_standard = new QComboBox;
    m_standard->setObjectName(QStringLiteral("cbOHSStandard"));
    QStringList lines{OhsStandard::noneSelectedLine()};
    for (const OhsStandard::Standard &standard : OhsStandard::standards())
        lines << QLatin1String(standard.line);
    // Sorting must leave the "none selected" line at index 0, because other methods take any index
    // above 0 as a chosen standard. Its leading dots sort before letters and digits; a standard's
    // line starting with a space would break this.
    lines.sort();
    m_standard->addItems(lines);
    m_location = wrappedLabel("txtOHSstdFileLocation", NoStandardText);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("1. Please select a standard")));
    choice->addWidget(m_standard);
    choice->addWidget(m_location, 1);
    layout->addLayout(choice);

    layout->addWidget(new QLabel(QStringLiteral("2. Specify Category Positions")));
    m_categoryPanel = new QWidget;
    m_categoryPanel->setObjectName(QStringLiteral("pnlWizard1_2CatPos"));
    auto *grid = new QGridLayout(m_categoryPanel);
    for (int n = 1; n <= OhsStandard::CategoryCount; ++n) {
        auto *list = new QComboBox;
        list->setObjectName(QStringLiteral("cbOHSStandardCategory%1").arg(n));
        list->setProperty("Tag", n);
        // The lines are added in the order of the kind numbers, which lets categories() and
        // showCategories() use the box index as the kind.
        list->addItems(OhsStandard::kindLines());
        m_categories.at(n - 1) = list;
        // Fills downwards, five to a column, with label and box side by side: n = 7 gives row 1,
        // its label in column 2 and its box in column 3.
        const int row = (n - 1) % 5, col = (n - 1) / 5 * 2;
        grid->addWidget(new QLabel(QStringLiteral("Category %1 =").arg(n)), row, col);
        grid->addWidget(list, row, col + 1);
        // The activated signal comes only from a choice by the user, so the setCurrentIndex calls
        // in showCategories() do not lead back into this handler.
        QObject::connect(list, &QComboBox::activated, list, [this, n] { cbOHSStandardCategoryCloseUp(n); });
    }
    m_categoryPanel->setEnabled(false);
    m_description = wrappedLabel("txtWizard1_2Desc", QString());
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_categoryPanel);
    middle->addWidget(m_description, 1);
    layout->addLayout(middle);

    m_process = new QPushButton(QStringLiteral("Process"));
    m_process->setObjectName(QStringLiteral("btnProcessOHSstd"));
    // The hint holds two texts split by a bar: "Process" becomes the tool tip and "Begin the
    // process" the status tip.
    m_process->setToolTip(ProcessHint.section(QLatin1Char('|'), 0, 0));
    m_process->setStatusTip(ProcessHint.section(QLatin1Char('|'), 1));
    auto *process = new QHBoxLayout;
    process->addWidget(new QLabel(QStringLiteral("3. Click on process button")));
    process->addWidget(m_process);
    process->addStretch();
    layout->addLayout(process);
    m_completed = wrappedLabel("txtOHSstdCompleted", NoStandardText);
    layout->addWidget(new QLabel(QStringLiteral("Notes")));
    layout->addWidget(m_completed);
    layout->addStretch();
    QObject::connect(m_standard, &QComboBox::activated, m_standard, [this] { cbOHSStandardCloseUp(); });
}

void InstallWizard::buildCountryPage(QWidget *page)
{
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    m_country = new QComboBox;
    m_country->setObjectName(QStringLiteral("cbCountryChoice"));
    m_country->addItems({OhsStandard::noneSelectedLine(), QStringLiteral("Australia"), QStringLiteral("United States")});
    m_countryFile = new QLineEdit;
    m_countryFile->setObjectName(QStringLiteral("feCountryFilename"));
    m_countryFile->setPlaceholderText(QStringLiteral("Text files (*.txt)"));
    m_clearCountry = new QCheckBox(QStringLiteral("2. Clear entries currently in table?"));
    m_clearCountry->setObjectName(QStringLiteral("cbxCountryChoice"));
    m_processCountry = new QPushButton(QStringLiteral("Process"));
    m_processCountry->setObjectName(QStringLiteral("btnProcessCountry"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("1. Please select a country")), 0, 0);
    grid->addWidget(m_country, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("OR")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Specify an import directory")), 2, 0);
    grid->addWidget(m_countryFile, 2, 1);
    grid->addWidget(m_clearCountry, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("3. Click on process button")), 4, 0);
    grid->addWidget(m_processCountry, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("4. Repeat the above steps if required for multiple countries")), 5, 0, 1, 2);
    layout->addLayout(grid);
    auto *note = wrappedLabel("lblCountryDisabled", DisabledNote);
    layout->addWidget(note);
    layout->addStretch();
    // Nothing behind the country import yet: its controls stay disabled.
    for (QWidget *control : countryControls())
        control->setEnabled(false);
}

// The pointers are null until the pages have been built.
QList<QWidget *> InstallWizard::countryControls() const
{
    return {m_country, m_countryFile, m_clearCountry, m_processCountry};
}

QWidget *InstallWizard::page(int page)
{
    buildPages();
    // Page numbers start at 1 and the list at 0; a number outside the range gives null.
    return m_pages.value(page - 1);
}

QWidget *InstallWizard::processButton()
{
    // The button is created along with the first page, so a caller asking for it early still gets
    // a real one.
    buildPages();
    return m_process;
}

void InstallWizard::PreparePage(WizardNavigator &wizard, int page)
{
    Q_UNUSED(wizard)
    buildPages();
    if (page != 1)
        return;
    // Every preparation of the standard's page puts categories 1 to 5 back to its defaults; with
    // no standard chosen yet the texts keep saying so.
    if (m_standard->currentIndex() > 0) {
        // Runs the same path as a fresh choice, so the file path and the texts are worked out
        // again as well.
        cbOHSStandardCloseUp();
        return;
    }
    // Only the first five categories are set to Not Used here; the current values are read first
    // so that the later ones are written back unchanged.
    OhsStandard::Categories kinds = categories();
    OhsStandard::applyDefaults(kinds, false);
    showCategories(kinds);
    m_categoryPanel->setEnabled(false);
}

void InstallWizard::showCategories(const OhsStandard::Categories &kinds)
{
    for (int i = 0; i < OhsStandard::CategoryCount; ++i)
        m_categories.at(i)->setCurrentIndex(kinds.at(i));
}

OhsStandard::Categories InstallWizard::categories() const
{
    // Needs built pages, since the boxes are read directly.
    OhsStandard::Categories kinds{};
    for (int i = 0; i < OhsStandard::CategoryCount; ++i)
        kinds.at(i) = m_categories.at(i)->currentIndex();
    return kinds;
}

// Serves both choosing a standard and going back to none. The boxes are read before the defaults
// are applied, because those cover only the first five categories and the rest must survive the
// rewrite.
void InstallWizard::cbOHSStandardCloseUp()
{
    buildPages();
    const int line = m_standard->currentIndex();
    const bool chosen = line > 0;
    m_categoryPanel->setEnabled(chosen);
    OhsStandard::Categories kinds = categories();
    OhsStandard::applyDefaults(kinds, chosen);
    showCategories(kinds);
    if (!chosen) {
        // The path has to go too: with an empty one requireFile throws, so processing cannot pick
        // up the file of the standard chosen before.
        m_path.clear();
        m_description->clear();
        m_location->clear();
        m_completed->clear();
        return;
    }
    // Matched by text and not by position, since the sorted box has an extra line and need not
    // follow the order of standards().
    const QString text = m_standard->currentText();
    for (const OhsStandard::Standard &standard : OhsStandard::standards())
        if (text == QLatin1String(standard.line))
            m_path = OhsStandard::fileOf(sources().importFolder, QLatin1String(standard.code));
    m_location->setText(m_path);
    // The note's carriage returns are its line breaks.
    m_description->setText(QString(StandardDescription).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

// The box already shows the new pick when this runs, so the value read back at tag - 1 is the one
// to enforce. With Agent in category 1, picking Agent in category 4 sets category 1 to Not Used.
void InstallWizard::cbOHSStandardCategoryCloseUp(int tag)
{
    OhsStandard::Categories kinds = categories();
    OhsStandard::chooseKind(kinds, tag, kinds.at(tag - 1));
    showCategories(kinds);
}

// Returns true only after a finished import; a refusal, a failure or absent tables give false.
bool InstallWizard::ProcessChoice(WizardNavigator &wizard)
{
    // The active index counts from 0, so this lets through the standard's page alone.
    if (wizard.activeIndex() != 0)
        return false;
    const InstallSources data = sources();
    if (!data.cursors)
        return false;
    QVariant unused;
    try {
        // Checked before the question, so the user is not asked to confirm a replacement that has
        // no file to read. The import checks again when it starts.
        OhsStandard::requireFile(m_path);
        // The same plan feeds the question and the import, so the lists named to the user are the
        // ones that get replaced.
        const OhsStandard::Plan plan = OhsStandard::planOf(categories(), data.cursors->listDescriptions);
        // The import replaces whole lists: asked first.
        if (TovrinCommon::DisplayDialog(0, QString(), OhsStandard::confirmationText(plan, data.cursors->listDescriptions),
                                        QStringLiteral("Do you wish to continue?"), QString(), false, unused)
            != int(DialogResult::Yes))
            return false;
        m_completed->setText(OhsStandard::import(*data.cursors, plan, m_path).text);
    } catch (const std::exception &failure) {
        // Failures from the file check, the planning and the import all end here as a message; the
        // completion text is then left as it was.
        TovrinCommon::CallError(PageWidgets::failureText(failure));
        return false;
    }
    return true;
}
