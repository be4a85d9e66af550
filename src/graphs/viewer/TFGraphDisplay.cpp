// The chart display of the graph viewer: the chart type, the extra options (title, legend,
// points per page, label angle), paging, full screen, the commander buttons, printing, copying
// and the menu.

#include "TFGraph.h"

#include "CommanderPictures.h"

#include "graphs/chart/ChartEditor.h"
#include "graphs/chart/ChartHost.h"

#include "foundation/ErrorReport.h"
#include "screens/main/TFMain.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/StatusBar.h"
#include "toolkit/StyleIcons.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hint is cut at its first bar: "Auto Title|Switch off to use your own title" gives the tool
// tip "Auto Title" and leaves the rest for the status tip.
void hinted(QWidget *widget, const char *name, const QString &hint)
{
    widget->setObjectName(QLatin1String(name));
    widget->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    widget->setStatusTip(hint.section(QLatin1Char('|'), 1));
}

// The text is both the entry in the legend list and the key cbLegendChange compares with. "None"
// has an empty alignment, so choosing it hides the legend without moving it.
struct LegendPlace
{
    const char *text;
    Qt::Alignment alignment;
};
const LegendPlace legendPlaces[] = {
    {"Top", Qt::AlignTop}, {"Left", Qt::AlignLeft}, {"Bottom", Qt::AlignBottom}, {"Right", Qt::AlignRight}, {"None", {}},
};

// The menu: captions, shortcuts, tags and help contexts. The Mode menu is not shown; its items
// work by their shortcuts. Items marked drawn wait for a drawing.
struct MenuItem
{
    const char *menu;
    const char *caption;
    const char *shortcut;
    // MenuOptions switches on this number, so a new item needs a case there unless the main window
    // is to handle its tag.
    int tag;
    // Zero means no help context, and the action then gets no such property.
    int help;
    bool drawn;
};
const MenuItem menuItems[] = {
    {"&Graphs", "P&rocess", "Shift+Ctrl+R", 320, 1160, false},
    {"&Graphs", "&Print", "Shift+Ctrl+P", 315, 1150, true},
    {"&Graphs", "&Copy To Clipboard", "Shift+Ctrl+C", 323, 0, true},
    {"&Graphs", "E&dit", "Shift+Ctrl+D", 325, 0, true},
    {"&Graphs", "&Exit Graphs", "Shift+Ctrl+E", 399, 1165, false},
    {"&Screen", "Full Screen &Toggle", "Ctrl+T", 220, 0, false},
    {"&Screen", "&Extra Option Toggle", "Ctrl+E", 221, 0, false},
    {"&Mode", "Off", "Ctrl+O", 400, 0, true},
    {"&Mode", "Move", "Ctrl+M", 405, 0, true},
    {"&Mode", "Rotate", "Ctrl+R", 407, 0, true},
    {"&Mode", "Depth", "Ctrl+D", 409, 0, true},
    {"&Mode", "Zoom", "Ctrl+Z", 411, 0, true},
    {"&Help", "&About", "Ctrl+B", 901, 1195, false},
    {"&Help", "&What's This?", "Ctrl+I", 903, 9155, false},
    {"&Help", "&Help", "Ctrl+H", 905, 1905, false},
};
// Help contexts of the menus themselves, matched by caption. A menu without an entry here gets
// none.
struct MenuHelp
{
    const char *menu;
    int help;
};
const MenuHelp menuHelp[] = {{"&Graphs", 1605}, {"&Help", 1100}};

// The commander buttons: the mode buttons first, then Edit and Copy. A button with a source takes
// the picture of that hidden tool bar button; the others keep a picture of the toolkit's own.
struct CommanderButton
{
    const char *name;
    const char *text;
    int mode; // -1: not a mode
    // The object name of an entry in pictureSources, or null when the button uses its own picture.
    const char *source;
    // Read just when source is null; entries with a source leave it at its default.
    QStyle::StandardPixmap own;
};
// The order is tied to the Mode enum: setMode finds a mode's button at index mode + 1, the first
// place being taken by btn3D. Zoom is 4 and so finds entry 5, btnZoom. Inserting or moving an
// entry without changing the enum and that offset would check the wrong button.
const CommanderButton commanderButtons[] = {
    {"btn3D", "3D", -1, "tb3D", {}},
    {"btnNormal", "Normal", int(TFGraph::Mode::Normal), nullptr, QStyle::SP_ArrowUp},
    {"btnMove", "Move", int(TFGraph::Mode::Move), "tbMove", {}},
    {"btnRotate", "Rotate", int(TFGraph::Mode::Rotate), "tbRotate", {}},
    {"btnDepth", "Depth", int(TFGraph::Mode::Depth), nullptr, QStyle::SP_ToolBarVerticalExtensionButton},
    {"btnZoom", "Zoom", int(TFGraph::Mode::Zoom), "tbZoom", {}},
};
// buildCommanders looks these two up by name to connect them, so a renamed entry must be renamed
// there as well.
const CommanderButton editButtons[] = {
    {"btnEdit", "Edit", -1, nullptr, QStyle::SP_FileDialogDetailedView},
    {"btnCopy", "Copy", -1, "tbCopy", {}},
};

// The names are what the source fields of the commander tables refer to.
struct PictureSource
{
    const char *name;
    CommanderPictures::Picture picture;
};
const PictureSource pictureSources[] = {
    {"tb3D", CommanderPictures::Picture::ThreeD}, {"tbRotate", CommanderPictures::Picture::Rotate},
    {"tbZoom", CommanderPictures::Picture::Zoom}, {"tbMove", CommanderPictures::Picture::Move},
    {"tbCopy", CommanderPictures::Picture::Copy},
};

} // namespace

// The charts must exist before this runs, because the OptionsSet calls at its end set the title of
// the current chart.
void TFGraph::buildExtraOptions(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    const auto autoBox = [this, panel](const char *name, int tag) {
        auto *box = new QCheckBox(QStringLiteral("Auto?"), panel);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        box->setProperty("tag", tag);
        // The clicked signal comes from the user's clicks and not from setChecked, so setting a
        // box in code does not run OptionsSet; code that does so has to call it itself.
        connect(box, &QCheckBox::clicked, this, [this, tag] { OptionsSet(tag); });
        return box;
    };
    grid->addWidget(new QLabel(QStringLiteral("Title"), panel), 0, 0);
    cbTitleAuto = autoBox("cbTitleAuto", 1);
    hinted(cbTitleAuto, "cbTitleAuto", QStringLiteral("Auto Title|Switch off to use your own title"));
    grid->addWidget(cbTitleAuto, 0, 1);
    memTitle = new QPlainTextEdit(panel);
    memTitle->setObjectName(QStringLiteral("memTitle"));
    memTitle->setMaximumHeight(60);
    // With the automatic title off, each change of the text goes straight to the chart. With it
    // on, the change came from OptionsSet, which sets the chart's title itself.
    connect(memTitle, &QPlainTextEdit::textChanged, this, [this] {
        if (!cbTitleAuto->isChecked())
            currentChart()->chart()->setTitle(memTitle->toPlainText());
    });
    grid->addWidget(memTitle, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Legend"), panel), 2, 0);
    cbLegend = new QComboBox(panel);
    hinted(cbLegend, "cbLegend", QStringLiteral("Legend Position|Where to place legend on page"));
    cbLegend->setEditable(true);
    // Text typed into the editable box is not added to the list, but it still reaches
    // cbLegendChange through the text signal.
    cbLegend->setInsertPolicy(QComboBox::NoInsert);
    for (const LegendPlace &place : legendPlaces)
        cbLegend->addItem(QLatin1String(place.text));
    cbLegend->setCurrentIndex(0);
    // Connected after the list is filled and its first entry selected, so building the box does
    // not touch the chart's legend.
    connect(cbLegend, &QComboBox::currentTextChanged, this, [this](const QString &text) { cbLegendChange(text); });
    grid->addWidget(cbLegend, 3, 0, 1, 2);
    // A label, its "Auto?" box of the tag and the number it switches, from row on.
    const auto autoNumber = [&](int row, const QString &label, QCheckBox *&box, const char *boxName, int tag,
                                QSpinBox *&number, const char *numberName, const QString &hint, int maximum) {
        grid->addWidget(new QLabel(label, panel), row, 0);
        box = autoBox(boxName, tag);
        grid->addWidget(box, row, 1);
        number = new QSpinBox(panel);
        hinted(number, numberName, hint);
        number->setRange(0, maximum);
        grid->addWidget(number, row + 1, 0, 1, 2);
    };
    autoNumber(4, QStringLiteral("Max Per Page"), cbMaxPointsAuto, "cbMaxPointsAuto", 2, seMaxPoints, "seMaxPoints",
               QStringLiteral("Points Per Page|Maximum points to display per page"), 999);
    autoNumber(6, QStringLiteral("Label Angle"), cbLabelAngleAuto, "cbLabelAngleAuto", 3, seLabelAngle, "seLabelAngle",
               QStringLiteral("Label Angle|Angle that label displays at X-axis"), 359);
    grid->setRowStretch(8, 1);
    // Runs after the three boxes and their fields have been made, since OptionsSet reads them
    // together whatever the tag is.
    for (int tag = 1; tag <= 3; ++tag)
        OptionsSet(tag);
}

// The button shows its icon alone and its text moves to the tool tip, so the text has to be set
// before this is called.
void TFGraph::SetCommanderButton(QToolButton *button, QToolButton *source, QStyle::StandardPixmap own)
{
    button->setFixedSize(20, 20);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(button->text());
    button->setIcon(source ? source->icon() : Toolkit::standardIcon(*style(), own));
}

void TFGraph::buildCommanders(QWidget *panel)
{
    // This tool bar is never shown; it just holds the buttons whose pictures the commanders copy.
    // It must be filled before the first commander button is made, as the sources are looked up
    // among its children.
    auto *pictures = new QToolBar(this);
    pictures->setObjectName(QStringLiteral("tbCommanderPictures"));
    pictures->hide();
    for (const PictureSource &entry : pictureSources) {
        auto *button = new QToolButton(pictures);
        button->setObjectName(QLatin1String(entry.name));
        button->setIcon(CommanderPictures::icon(entry.picture));
        button->hide();
    }
    // Expects the commander to have its layout already, because the new button is added to it at
    // once.
    const auto commanderButton = [this, pictures](QWidget *commander, const CommanderButton &entry) {
        auto *button = new QToolButton(commander);
        button->setObjectName(QLatin1String(entry.name));
        button->setText(QLatin1String(entry.text));
        SetCommanderButton(button, entry.source ? pictures->findChild<QToolButton *>(QLatin1String(entry.source)) : nullptr,
                           entry.own);
        commander->layout()->addWidget(button);
        return button;
    };
    auto *side = new QVBoxLayout(panel);
    auto *commander = new QWidget(panel);
    commander->setObjectName(QStringLiteral("chartCommander"));
    // Creating the layout with the widget as parent installs it there, and the widget owns it from
    // then on.
    new QVBoxLayout(commander);
    auto *group = new QButtonGroup(commander);
    for (const CommanderButton &entry : commanderButtons) {
        QToolButton *button = commanderButton(commander, entry);
        // The one entry without a mode in this table is btn3D. It flips the chart's 3D state,
        // stays uncheckable and is kept out of the group, so using it does not disturb the checked
        // mode.
        if (entry.mode < 0) {
            connect(button, &QToolButton::clicked, this, [this] { currentChart()->setThreeD(!currentChart()->isThreeD()); });
            continue;
        }
        button->setCheckable(true);
        // The button's id in the group is its Mode value, which lets the click handler turn the id
        // straight back into a mode. The group is exclusive by default, so one mode is checked at
        // a time.
        group->addButton(button, entry.mode);
    }
    group->button(int(Mode::Normal))->setChecked(true);
    // Clicks by the user raise this signal but setChecked does not, so setMode can check a button
    // without being called again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setMode(Mode(id)); });
    side->addWidget(commander);
    auto *commander2 = new QWidget(panel);
    commander2->setObjectName(QStringLiteral("chartCommander2"));
    new QVBoxLayout(commander2);
    for (const CommanderButton &entry : editButtons)
        commanderButton(commander2, entry);
    connect(commander2->findChild<QToolButton *>(QStringLiteral("btnCopy")), &QToolButton::clicked, this, [this] { copyToClipboard(); });
    connect(commander2->findChild<QToolButton *>(QStringLiteral("btnEdit")), &QToolButton::clicked, this, [this] { editChart(); });
    side->addWidget(commander2);
    side->addStretch(1);
}

void TFGraph::buildMenu()
{
    QHash<QString, QMenu *> menus;
    for (const MenuItem &item : menuItems) {
        const QString caption = QLatin1String(item.menu);
        // Looking up a new caption inserts a null pointer, and the reference lets the menu made
        // below be stored in its place. A menu is therefore created at its first item, and the
        // menu bar follows the order of menuItems.
        QMenu *&menu = menus[caption];
        if (!menu) {
            menu = menuBar()->addMenu(caption);
            for (const MenuHelp &help : menuHelp)
                if (caption == QLatin1String(help.menu))
                    menu->menuAction()->setProperty("helpContext", help.help);
        }
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setProperty("tag", item.tag);
        if (item.help)
            action->setProperty("helpContext", item.help);
        if (item.tag == 320) {
            mnuProcess = action;
            action->setObjectName(QStringLiteral("mnuProcess"));
        }
        // These actions start disabled and are collected so that they can be enabled together.
        if (item.drawn) {
            action->setEnabled(false);
            m_drawnActions << action;
        }
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, [this, tag] { MenuOptions(tag); });
        addAction(action); // the shortcut works while its menu is hidden
    }
    // The key must match the caption in menuItems: value() gives null for an unknown one, and the
    // result is used without a check.
    menus.value(QStringLiteral("&Mode"))->menuAction()->setVisible(false);
}

// Choosing the kind already shown does nothing, so PreviousChart is not overwritten with the chart
// still in use.
void TFGraph::pcbGraphSelectChange(int index)
{
    if (index == ChartKind)
        return;
    // Taken before chooseChart switches the kind, while currentChart() still gives the chart being
    // left.
    PreviousChart = currentChart();
    chooseChart(index);
    setMode(m_mode); // the chart now shown takes the commander's mode
    // Each chart kind has its own scroll bar. Just the one of the new kind may show, and then only
    // if its chart has more than one page.
    for (int i = 0; i < int(pageScrollbars.size()); ++i)
        showInToolBar(pageScrollbars[size_t(i)], i == ChartKind && currentChart()->pageCount() > 1);
    // An enabled Print button is taken as the sign that there is a graph to draw again on the
    // chart now chosen.
    if (BtnPrint->isEnabled())
        RefreshGraphClick();
}

// isHidden is asked rather than isVisible because it tells the panel's own state, even while the
// window around it is not shown. One of the two buttons stands for opening the panel and the other
// for closing it, so they swap with its state.
void TFGraph::btnOptionExtraClick()
{
    pnlOptionsExtended->setVisible(pnlOptionsExtended->isHidden());
    showInToolBar(btnExtended, pnlOptionsExtended->isHidden());
    showInToolBar(btnExtended2, !pnlOptionsExtended->isHidden());
}

// The enabled state of the three fields is refreshed for any tag: a field can be edited when its
// "Auto?" box is off. Tag 1 with its box on also puts back the composed title, replacing whatever
// the user had typed.
void TFGraph::OptionsSet(int tag)
{
    Toolkit::setChildrenEnabled(seMaxPoints, !cbMaxPointsAuto->isChecked(), true);
    Toolkit::setChildrenEnabled(seLabelAngle, !cbLabelAngleAuto->isChecked(), true);
    Toolkit::setChildrenEnabled(memTitle, !cbTitleAuto->isChecked(), true);
    if (tag == 1 && cbTitleAuto->isChecked()) {
        memTitle->setPlainText(TitleLines.join(QLatin1Char('\n')));
        // Set here because the text handler ignores changes while the automatic title is on. Once
        // the box is switched off, the composed text stays in the field as a start for the user's
        // own.
        currentChart()->chart()->setTitle(memTitle->toPlainText());
    }
}

void TFGraph::cbLegendChange(const QString &text)
{
    QLegend *legend = currentChart()->chart()->legend();
    // Typed text arrives here as well. Anything other than "None" shows the legend, and a text
    // that matches no place leaves it where it was.
    legend->setVisible(text != QLatin1String("None"));
    for (const LegendPlace &place : legendPlaces)
        if (text == QLatin1String(place.text) && place.alignment)
            legend->setAlignment(place.alignment);
}

// The paging has to be set first, because the page count read for the scroll bar and the navigator
// depends on it.
void TFGraph::FitPointsAndLabels(int pointCount)
{
    ChartHost *chart = currentChart();
    // A run without series is fitted as if it had one.
    const int series = qMax(1, m_run.seriesCount());
    chart->setPaging(ChartFitting::fitPoints(pointCount, series, cbMaxPointsAuto->isChecked(), seMaxPoints->value()));
    chart->setLabelAngle(ChartFitting::labelAngle(pointCount, series, cbLabelAngleAuto->isChecked(), seLabelAngle->value()));
    QScrollBar *pages = pageScrollbars[size_t(ChartKind)];
    // Pages are counted from 0: four pages give the range 0 to 3. A single page gives 0 to 0, and
    // the scroll bar and navigator are hidden.
    pages->setRange(0, chart->pageCount() - 1);
    pages->setValue(0);
    showInToolBar(pages, chart->pageCount() > 1);
    showInToolBar(pageNavigator, chart->pageCount() > 1);
}

void TFGraph::BtnFullPageClick()
{
    TovrinCommon::Guarded(QStringLiteral("GraphForm.BtnFullPageClick"), [this] {
        FullScreen = !FullScreen;
        showInToolBar(BtnFullPage, !FullScreen);
        showInToolBar(btnFullPage2, FullScreen);
        pnlLeft->setVisible(!FullScreen);
        if (FullScreen) {
            // Remembers whether the extra options were open, so that leaving full screen reopens
            // them just in that case.
            ExtraOptionsShown = !pnlOptionsExtended->isHidden();
            pnlOptionsExtended->setVisible(false);
        } else if (ExtraOptionsShown) {
            pnlOptionsExtended->setVisible(true);
        }
        btnExtended->setEnabled(!FullScreen);
        btnExtended2->setEnabled(!FullScreen);
    });
}

// The mode is applied to the current chart alone, which is why pcbGraphSelectChange calls this
// again after switching. Zoom turns on the rubber band, Move and Rotate turn on dragging, and
// whatever the new mode does not use is switched off.
void TFGraph::setMode(Mode mode)
{
    m_mode = mode;
    ChartHost *chart = currentChart();
    chart->setRubberBand(mode == Mode::Zoom ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
    chart->setDrag(mode == Mode::Move ? ChartHost::Drag::Move
                   : mode == Mode::Rotate ? ChartHost::Drag::Rotate
                                          : ChartHost::Drag::None);
    // Keeps the buttons in step when the mode comes from a shortcut. The search gives null while
    // the commander has not been built, and then there is nothing to check.
    if (QWidget *commander = findChild<QWidget *>(QStringLiteral("chartCommander")))
        for (QToolButton *button : commander->findChildren<QToolButton *>())
            if (button->isCheckable())
                button->setChecked(button->objectName() == QLatin1String(commanderButtons[int(mode) + 1].name));
}

// The tags are those of menuItems. One without a case here, such as 901 for About, is passed to
// the main window, and nothing happens if there is none.
void TFGraph::MenuOptions(int tag)
{
    TovrinCommon::Guarded(QStringLiteral("GraphForm.MenuOptions"), [this, tag] {
        switch (tag) {
        case 320: RefreshGraphClick(); break;
        case 315: BtnPrintClick(); break;
        case 323: copyToClipboard(); break;
        case 325: editChart(); break;
        case 399: close(); break;
        case 220: BtnFullPageClick(); break;
        case 221: btnOptionExtraClick(); break;
        case 400: setMode(Mode::Normal); break;
        case 405: setMode(Mode::Move); break;
        case 407: setMode(Mode::Rotate); break;
        case 409: setMode(Mode::Depth); break;
        case 411: setMode(Mode::Zoom); break;
        default:
            if (TFMain *main = TFMain::instance())
                main->ActivateChoice(tag);
        }
    });
}

void TFGraph::BtnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Graph Print"));
    // The preview asks for its pages through this signal and hands over the printer to paint on,
    // so the preview and the printed page come from the same printChart.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { printChart(*target); });
    preview.exec();
}

bool TFGraph::printChart(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        // The chart stays as it is.
        TovrinCommon::CallError(QStringLiteral("(PRG) GraphForm.BtnPrintClick\r\rThe printer cannot be opened"));
        return false;
    }
    // One page, the chart kept in proportion.
    ChartHost *chart = currentChart();
    const QRect page = painter.viewport();
    QSize size = chart->size();
    // Scales to the largest size that fits the page: a chart of 800 x 400 on a page of 3000 x 2000
    // becomes 3000 x 1500. It is placed at the page's top left corner.
    size.scale(page.size(), Qt::KeepAspectRatio);
    chart->render(&painter, QRectF(QPointF(page.x(), page.y()), QSizeF(size)));
    return painter.end();
}

void TFGraph::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    TovrinCommon::Guarded(QStringLiteral("GraphForm.WMWindowPosChanged"), [this] {
        // A resize can arrive before the status bar has been made, hence the test. The message
        // panel gets the width less 220, so 1000 gives 780, and a window narrower than 220 gives 0
        // instead of a negative width.
        if (width() != 0 && GStatusBar1)
            GStatusBar1->messagePanel()->setMinimumWidth(qMax(0, width() - 220));
    });
}

// The editor is given the displayed chart itself and not a copy, and the call returns when the
// dialog is closed.
void TFGraph::editChart()
{
    ChartEditor editor(currentChart()->chart(), this);
    editor.exec();
}

// Copies the chart as it is drawn on the screen, so the picture has the widget's present size,
// unlike the print, which is scaled to the page.
void TFGraph::copyToClipboard()
{
    QApplication::clipboard()->setImage(currentChart()->grab().toImage());
}
