#pragma once

#include "OptionsEnvironment.h"

#include <QDialog>
#include <array>
#include <memory>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace Admin {

class TFOption;

// A provider of option pages: adds its nodes under the groups and fills and stores the pages it
// owns. The host asks the common provider first and the product provider only when the common
// one answered False.
class OptionProvider
{
public:
    explicit OptionProvider(TFOption &host) : m_host(host) {}
    virtual ~OptionProvider() = default;

    // Called right after each group node is made, with the group's node position.
    virtual void Options(QTreeWidgetItem *group, int groupIndex) = 0;
    // Shows (Change) or stores (Changing) the page CurrentOptionPage when this provider owns it.
    virtual bool OptionTreeViewChange() = 0;
    virtual bool OptionTreeViewChanging() = 0;
    // Pending keys written into the registration row when the window closes.
    virtual bool optionsChanged() const { return false; }

protected:
    TFOption &m_host;
};

class TFOptionCustom;

// "Options": the option groups the user's rights give in a tree on the left, the chosen page on
// the right under its caption. A page is stored when another node is chosen and when the window
// closes.
class TFOption : public QDialog
{
    Q_OBJECT

public:
    enum Group { Application, Screens, Reports, Processes, GroupCount };
    static constexpr int PageSlotCount = 100;

    explicit TFOption(const OptionsEnvironment &environment, QWidget *parent = nullptr);
    ~TFOption() override;

    // Command 509: the record window in front closes first (when it refuses, no options window),
    // then the window shows modally.
    static void Execute(const OptionsEnvironment &environment, QWidget *parent);

    // TFOption.OptAddItem: a page node under the parent.
    QTreeWidgetItem *OptAddItem(int page, const QString &caption, QTreeWidgetItem *parent);
    // TFOption.OptionAbsoluteNbr: the last page whose slot holds node number n; -1 when none.
    int OptionAbsoluteNbr(int n) const;
    int CurrentOptionPage() const { return m_currentPage; }
    int groupPosition(Group group) const { return m_groupPositions[group]; }
    const std::array<int, PageSlotCount + 1> &pageSlots() const { return m_slots; }

    QTreeWidget *tree() const { return m_tree; }
    QWidget *pageArea() const { return m_pageArea; }
    QLabel *captionLine() const { return m_caption; }
    const OptionsEnvironment &environment() const { return m_environment; }
    TFOptionCustom *productProvider() const;

    // Selects the node of a page (tests and keyboard users); false when the move was refused.
    bool selectPage(int page);
    // The error of a page that could not be stored stops the move once: the page stays.
    void refuseMove() { m_refuseMove = true; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormCreate();
    void OptionTreeViewChangeNode(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    bool CheckIncidentPage(QTreeWidgetItem *node);
    int nodeNumber(QTreeWidgetItem *node) const;
    void selectFirstNode();

    OptionsEnvironment m_environment;
    QTreeWidget *m_tree;
    QLabel *m_caption;
    QWidget *m_pageArea;
    std::unique_ptr<OptionProvider> m_common;
    std::unique_ptr<OptionProvider> m_product;
    std::array<int, PageSlotCount + 1> m_slots{};
    std::array<int, GroupCount> m_groupPositions{-1, -1, -1, -1};
    int m_counter = 0;
    int m_currentPage = 0;
    bool m_guard = false;
    bool m_refuseMove = false;
    bool m_closing = false;
};

} // namespace Admin
