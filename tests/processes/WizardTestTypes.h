#pragma once

#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "processes/wizard/WizardType.h"

#include <QLabel>
#include <QList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A wizard type for the framework's tests: a number of pages with texts, a page-entry rule that
// refuses chosen indexes (with or without a message), a Process on the last page that answers
// as scripted, and a log of the hooks it was asked.
class TestWizardType : public WizardType
{
public:
    enum class ProcessAnswer { Wrote, Declined, Fails };

    explicit TestWizardType(int pages)
        : m_pages(pages)
    {
    }

    ~TestWizardType() override
    {
        if (gone)
            gone(*this);
        qDeleteAll(m_widgets);
    }
    std::function<void(const TestWizardType &)> gone;

    int pageCount() const override { return m_pages; }
    // With widgets: a labelled page each, and a Process button on the last.
    bool withWidgets = false;
    QWidget *page(int page) override
    {
        if (!withWidgets)
            return nullptr;
        while (m_widgets.size() < m_pages) {
            auto *made = new QWidget;
            auto *column = new QVBoxLayout(made);
            column->addWidget(new QLabel(QStringLiteral("Page %1").arg(m_widgets.size() + 1), made));
            m_widgets << made;
        }
        if (!m_process) {
            m_process = new QToolButton(m_widgets.last());
            m_process->setObjectName(QStringLiteral("btnProcess"));
            m_process->setToolTip(QStringLiteral("Process|Begin the process"));
            m_widgets.last()->layout()->addWidget(m_process);
        }
        return m_widgets.value(page - 1);
    }
    QWidget *processButton() override { return withWidgets ? (page(1), m_process) : nullptr; }
    bool pageText(int page, PageText &text) const override
    {
        if (!texts.contains(page))
            return false;
        text = texts.value(page);
        return true;
    }
    void Initialise(WizardNavigator &wizard) override
    {
        log << QStringLiteral("Initialise");
        if (onInitialise)
            onInitialise(wizard);
    }
    void PreparePage(WizardNavigator &, int page) override { prepared << page; }
    bool AllowTabChangeCustom(WizardNavigator &, int index, QString &message) override
    {
        asked << index;
        if (!refused.contains(index))
            return true;
        message = refusals.value(index);
        return false;
    }
    int processPage() const override { return m_pages; }
    bool ProcessChoice(WizardNavigator &) override
    {
        ++processRuns;
        if (answer == ProcessAnswer::Fails)
            throw std::runtime_error("locked");
        return answer == ProcessAnswer::Wrote;
    }
    void LoadProcessNumbers(WizardNavigator &) override { log << QStringLiteral("LoadProcessNumbers"); }
    void Close(WizardNavigator &) override { log << QStringLiteral("Close"); }

    QMap<int, PageText> texts;
    QSet<int> refused;
    QMap<int, QString> refusals;
    ProcessAnswer answer = ProcessAnswer::Wrote;
    std::function<void(WizardNavigator &)> onInitialise;
    QList<int> prepared;
    QList<int> asked;
    QStringList log;
    int processRuns = 0;

private:
    int m_pages;
    QList<QWidget *> m_widgets;
    QToolButton *m_process = nullptr;
};

// Registers test types by number for a test's life, each made with the page count given, and
// keeps the last one made of each number to look at; the user's rights are set for the same time.
class RegisteredTestTypes
{
public:
    explicit RegisteredTestTypes(const QMap<int, int> &pagesByType, const QString &rights = Rights::all(true))
        : m_keptRights(AdministrationServices::values().UserRights)
    {
        AdministrationServices::values().UserRights = rights;
        for (auto it = pagesByType.cbegin(); it != pagesByType.cend(); ++it) {
            const int type = it.key();
            const int pages = it.value();
            m_types << type;
            WizardCatalogue::registerType(type, [this, type, pages] {
                auto made = std::make_unique<TestWizardType>(pages);
                if (prepare)
                    prepare(type, *made);
                made_[type] = made.get();
                made->gone = [this, type](const TestWizardType &type_) {
                    asked[type] = type_.asked;
                    logs[type] = type_.log;
                    made_.remove(type);
                };
                return made;
            });
        }
    }
    ~RegisteredTestTypes()
    {
        for (int type : std::as_const(m_types))
            WizardCatalogue::registerType(type, {});
        AdministrationServices::values().UserRights = m_keptRights;
    }

    // The type last made of that number (nullptr before).
    TestWizardType *made(int type) const { return made_.value(type); }
    // What the last one of each number was asked and did, once it is gone.
    QMap<int, QList<int>> asked;
    QMap<int, QStringList> logs;
    // Set up each type as it is made.
    std::function<void(int type, TestWizardType &)> prepare;

private:
    QString m_keptRights;
    QList<int> m_types;
    QMap<int, TestWizardType *> made_;
};
