#pragma once

#include "engine/MemTable.h"
#include "engine/Query.h"
#include "graphs/choices/GraphChoiceTables.h"
#include "graphs/run/GraphRun.h"

#include <QMainWindow>
#include <QStyle>

#include <array>
#include <functional>
#include <memory>

class ChartHost;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class QScrollBar;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace Engine {
class Database;
}

namespace Toolkit {
class DataSource;
class DataTreeList;
class DBDateEdit;
class DBLookupCombo;
class StatusBar;
} // namespace Toolkit

// The graph viewer: the standard graphs the user may see in a tree, the date range, x-axis
// interval and groupings of the chosen graph, and the chart it is drawn on. Made once and only
// hidden when closed.
class TFGraph : public QMainWindow
{
    Q_OBJECT
public:
    TFGraph(Engine::Database &database, ChartSource &source, QWidget *parent = nullptr);
    ~TFGraph() override;

    int graphCode() const { return GraphCode; }
    int chartKind() const { return ChartKind; }
    // What the controls say now, for the driver.
    GraphChoices choices() const;
    const ChartPlot &lastPlot() const { return m_lastPlot; }
    ChartHost *previousChart() const { return PreviousChart; }
    int previousSeriesCount() const { return PreviousSeriesCount; }
    ChartHost *currentChart() const;

    // The date controls.
    void ShowDateChoices(bool showRange, bool showGroup);
    void cbDateAllChange();
    void ShowPrimaryDay(bool show);
    void FillPrimaryWithDay();
    void assignDates(int tag);
    // Where the period popup opens.
    QPoint datePeriodPoint() const;

    // Where the choices' captions and the area levels come from: the common data module unless
    // set (the user's field captions; "select Max(Level) ..." in its work query).
    using MaxAreaLevel = std::function<QString()>;
    void setChoiceLookups(GraphChoiceTables::AliasLookup alias, MaxAreaLevel maxAreaLevel);

    // The grouping choices and the title (GraphCustom's routines of the options panel).
    void SetGraphHints();
    void FillSecondaryChoices();
    void ShowBelongToLevels(int level);
    void OpenLocationChoices(int index);
    void ShowOptionPanels();
    void FillPrimaryChoices();
    void SetGraphControls(int t);
    void ComposeGraphTitle(QStringList &lines) const;
    void PrepareSeriesLabels();
    const QStringList &titleLines() const { return TitleLines; }

    // The chart display: type, extra options, paging, full screen, commander and menu.
    enum class Mode { Normal, Move, Rotate, Depth, Zoom };
    void pcbGraphSelectChange(int index);
    void btnOptionExtraClick();
    void OptionsSet(int tag);
    void cbLegendChange(const QString &text);
    void FitPointsAndLabels(int pointCount);
    void BtnFullPageClick();
    void MenuOptions(int tag);
    void BtnPrintClick();
    // The chart on one page of the printer; false (and reported) when it cannot be opened.
    bool printChart(QPrinter &printer);
    void copyToClipboard();
    void editChart(); // our "Chart Editor"
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    bool isFullScreen() const { return FullScreen; }

    // The handlers.
    void FormActivate();
    void UpdateGraphScreen();
    void RefreshGraphClick();
    void SetGroupSecondaryItemChange();
    void dbGroupSecondaryChange();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override; // WMWindowPosChanged

private:
    void FormCreate();
    void buildLeftPanel(QWidget *host);
    void buildDateChoices(QWidget *options);
    void buildGroupChoices(QWidget *options);
    void buildToolBar();
    void buildChartArea(QWidget *host);
    void buildMenu();
    void buildExtraOptions(QWidget *panel);
    void buildCommanders(QWidget *panel);
    // A commander button: 20 x 20, the source's picture, else the toolkit's own picture.
    void SetCommanderButton(QToolButton *button, QToolButton *source, QStyle::StandardPixmap own);
    void chooseChart(int kind);
    int levelCount() const;
    static void showInToolBar(QWidget *widget, bool shown);
    QStringList chosenLocation() const;

    Engine::Database &m_database;
    GraphRun m_run;
    ChartPlot m_lastPlot;

    Engine::MemTable memGraph;
    Toolkit::DataSource *SmemGraph = nullptr;
    Toolkit::DataTreeList *DBTreeView = nullptr;
    QLabel *pnlGraphName = nullptr;
    QWidget *pnlOptions = nullptr;
    QWidget *pnlDateChoices = nullptr;
    QLabel *lblDateRange = nullptr;
    QCheckBox *cbDateAll = nullptr;
    Toolkit::DBDateEdit *dateFrom = nullptr;
    Toolkit::DBDateEdit *dateTo = nullptr;
    QToolButton *sbDatePeriod = nullptr;
    QMenu *popDateOptions = nullptr;
    QLabel *lblXRange = nullptr;
    QWidget *pnlXRange = nullptr;
    QCheckBox *cbEvenTime = nullptr;
    QComboBox *dbTimePeriod = nullptr;
    QWidget *pnlPrimaryChoices = nullptr;
    QLabel *lblGroupPrimary = nullptr;
    QComboBox *dbGroupPrimary = nullptr;
    QComboBox *dbGroupPrimaryOther = nullptr;
    QCheckBox *cbGroupPrimaryAllSeries = nullptr;
    QWidget *pnlSecondaryChoices = nullptr;
    QLabel *lblGroupSecondary = nullptr;
    QComboBox *dbGroupSecondary = nullptr;
    QCheckBox *cbGroupSecondaryAllSeries = nullptr;
    QWidget *pnlGroupSecondaryItem = nullptr;
    QCheckBox *cbGroupSecondaryItem = nullptr;
    QComboBox *dbGroupSecondaryBelongTo = nullptr;
    QLabel *lblGroupSecondaryItem = nullptr;
    Toolkit::DBLookupCombo *dbGroupSecondaryItem = nullptr;
    Engine::Query qGroupSecondary;
    QToolButton *BtnProcess = nullptr;
    QToolButton *BtnPrint = nullptr;
    QComboBox *pcbGraphSelect = nullptr;
    QWidget *pageNavigator = nullptr;
    std::array<QScrollBar *, 4> pageScrollbars{};
    QStackedWidget *chartPages = nullptr;
    std::array<ChartHost *, 4> charts{};
    QWidget *pnlOptionsExtended = nullptr;
    QWidget *pnlButtonOptions = nullptr;
    QCheckBox *cbTitleAuto = nullptr;
    QPlainTextEdit *memTitle = nullptr;
    QComboBox *cbLegend = nullptr;
    QCheckBox *cbMaxPointsAuto = nullptr;
    QSpinBox *seMaxPoints = nullptr;
    QCheckBox *cbLabelAngleAuto = nullptr;
    QSpinBox *seLabelAngle = nullptr;
    QWidget *pnlLeft = nullptr;
    QToolButton *BtnFullPage = nullptr;
    QToolButton *btnFullPage2 = nullptr;
    QToolButton *btnExtended = nullptr;
    QToolButton *btnExtended2 = nullptr;
    QList<QAction *> m_drawnActions; // enabled once a graph is drawn
    bool FullScreen = false;
    bool ExtraOptionsShown = false;
    Mode m_mode = Mode::Normal;
    QAction *mnuProcess = nullptr;
    Toolkit::StatusBar *GStatusBar1 = nullptr;

    bool Starting = false;
    int GraphCode = -1;
    int XAxisInterval = 0;
    int ChartKind = 0;
    // The chart of the last run and its series: the next run empties it before drawing, so a
    // chart switched away from holds no stale series.
    ChartHost *PreviousChart = nullptr;
    int PreviousSeriesCount = 0;
    QStringList TitleLines;
    GraphChoiceTables::AliasLookup m_alias;
    MaxAreaLevel m_maxAreaLevel;
};
