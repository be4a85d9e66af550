#pragma once

#include "OhsStandard.h"
#include "processes/wizard/WizardType.h"

#include <QList>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Where the import reads and writes, and the folder of the standards' files.
struct InstallSources
{
    std::optional<OhsStandard::Cursors> cursors;
    QString importFolder;
};

// Wizard type 1, "At Installation": the coding standard import on page 1; page 2, the country
// import, is shown disabled.
class InstallWizard : public WizardType
{
public:
    using SourcesProvider = std::function<InstallSources()>;
    // sources: asked each time data is needed; the program's common module by default.
    explicit InstallWizard(SourcesProvider sources = {});
    ~InstallWizard() override;

    static inline const QString NoStandardText = QStringLiteral(" No standard has been selected");
    static inline const QString ProcessHint = QStringLiteral("Process|Begin the process");
    static inline const QString DisabledNote = QStringLiteral("Option is currently disabled, check for it in the next release");

    int pageCount() const override { return 2; }
    QWidget *page(int page) override;
    bool pageText(int page, PageText &text) const override;
    void PreparePage(WizardNavigator &wizard, int page) override;
    int processPage() const override { return 1; }
    QWidget *processButton() override;
    bool ProcessChoice(WizardNavigator &wizard) override;

    // The page events.
    void cbOHSStandardCloseUp();
    void cbOHSStandardCategoryCloseUp(int tag);
    OhsStandard::Categories categories() const;

    QComboBox *cbOHSStandard() const { return m_standard; }
    QLabel *txtOHSstdFileLocation() const { return m_location; }
    QComboBox *cbOHSStandardCategory(int n) const { return m_categories.at(n - 1); }
    QWidget *pnlWizard1_2CatPos() const { return m_categoryPanel; }
    QLabel *txtWizard1_2Desc() const { return m_description; }
    QLabel *txtOHSstdCompleted() const { return m_completed; }
    QPushButton *btnProcessOHSstd() const { return m_process; }
    QList<QWidget *> countryControls() const;

private:
    void buildPages();
    void buildStandardPage(QWidget *page);
    void buildCountryPage(QWidget *page);
    void showCategories(const OhsStandard::Categories &kinds);
    InstallSources sources() const;

    SourcesProvider m_sources;
    QList<QWidget *> m_pages; // tsWzdInstall_1 and tsWzdInstall_2 of the page control pgWzdInstall
    QComboBox *m_standard = nullptr;
    QLabel *m_location = nullptr, *m_description = nullptr, *m_completed = nullptr;
    QWidget *m_categoryPanel = nullptr;
    std::array<QComboBox *, OhsStandard::CategoryCount> m_categories{};
    QPushButton *m_process = nullptr;
    QString m_path; // the chosen standard's file; empty with none
    QComboBox *m_country = nullptr;
    QLineEdit *m_countryFile = nullptr;
    QCheckBox *m_clearCountry = nullptr;
    QPushButton *m_processCountry = nullptr;
};
