#pragma once

#include "data/posting/RuleContext.h"
#include "data/posting/TimesheetYear.h"

#include <QDialog>
#include <QHash>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Engine {
class DataSet;
}

// The area timesheet window: one year of worked time and head counts per area and period in
// the area tree, typed in and rolled up and down the tree, saved into the area timesheet table.
class TFTimesheet : public QDialog
{
    Q_OBJECT
public:
    explicit TFTimesheet(QWidget *parent = nullptr);
    ~TFTimesheet() override;

    // Lays the window out for the year of today over the timesheet table (written without its own
    // roll-up) and the area table, on the given area's row.
    void Execute(Engine::DataSet &timesheets, Engine::DataSet &areas, qint64 areaCode, int periodMonths,
                 const QString &title);

    Posting::TimesheetYear *year() const { return m_year.get(); }
    int TimesheetLevel() const { return m_level; }
    bool bandsShown() const { return m_bands; }
    // The band caption over a month's columns (empty without bands).
    QString bandCaption(int month) const;
    QTreeWidget *tree() const { return m_tree; }

    // The window's commands, as the buttons run them.
    void ShowLevel(int level);
    void ShowPeriodRange(const QString &choice);
    void ToggleWorkedColumns(bool down);
    void ToggleHeadCountColumns(bool down);
    // False when the user stayed on the year.
    bool ChangeYear(int step);
    // Types a value into a cell of the area's row, as the tree's editor does.
    void EnterCell(qint64 areaCode, const QString &field, double value);

    void done(int result) override;

    // The tree's column of a month's worked time or head count.
    static int workedColumn(int month) { return 2 * month - 1; }
    static int headColumn(int month) { return 2 * month; }

private:
    void LoadYear();
    void SaveChanges();
    void fillTree();
    void refreshValues();
    void applyColumns();
    void fillLevelMenu();
    void goToArea(qint64 areaCode);
    qint64 currentArea() const;
    void cellChanged(QTreeWidgetItem *item, int column);
    void showChanged(bool changed);

    std::unique_ptr<Posting::RuleContext> m_context;
    std::unique_ptr<Posting::TimesheetYear> m_year;
    std::optional<QSet<qint64>> m_visibleAreas;
    int m_level = 10;
    bool m_bands = false;
    bool m_filling = false;
    QString m_range = QStringLiteral("All");
    QHash<qint64, QTreeWidgetItem *> m_items;

    QTreeWidget *m_tree = nullptr;
    QWidget *m_bandBar = nullptr;
    QLabel *m_yearLabel = nullptr;
    QLabel *m_levelLabel = nullptr;
    QToolButton *m_levelButton = nullptr;
    QComboBox *m_periodRange = nullptr;
    QToolButton *m_showWorked = nullptr;
    QToolButton *m_showHead = nullptr;
    QPushButton *m_save = nullptr;
};
