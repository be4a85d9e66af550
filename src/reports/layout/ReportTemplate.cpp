/*
 * Builds the fixed report template once and then lays out each run on it. TemplateSetup first has
 * HeaderSetup stack the title, company, date and page items in six slots, which settles how far
 * down the column captions start; it then walks the columns from left to right, adding captions,
 * detail components, group headers and totals, and finally sizes the bands. LayoutState carries
 * the running positions between these routines. Before another run on the same report,
 * TemplateCleanup has to remove the previous run's components, which it finds by name and by the
 * column count kept in the state.
 */
#include "ReportTemplate.h"

#include "reports/catalogue/ReportErrors.h"

#include "foundation/TextHelpers.h"
#include "reportengine/PrintContext.h"
#include "reportengine/ReportUnits.h"
#include "reportengine/TextMeasure.h"

#include <QLocale>

#include <cmath>

namespace ReportLayouts {

using ReportEngine::Band;
using ReportEngine::Component;
using ReportEngine::ComponentKind;
using ReportEngine::Report;
using ReportEngine::TextAlignment;

namespace {

// Heights in screen pixels; the millimetre conversion happens when they are stored in a component
// or band.
constexpr int TitleHeight = 20;
constexpr int LabelHeight = 15;
constexpr int DetailHeight = 14;
// The order matters: SetHeaderPos adds 0, 1 or 2 to the left slot of a band, and the values index
// LayoutState::slotTops.
enum Slot { HeaderLeft, HeaderCentre, HeaderRight, FooterLeft, FooterCentre, FooterRight };

// Takes pixels and stores millimetres, so callers never convert positions themselves.
void place(Component &c, double left, double top, double width, double height)
{
    c.rect = QRectF(mm(left), mm(top), mm(width), mm(height));
}

// These read back whole pixels. Rounding instead of truncating keeps a stored 19 from returning as
// 18 after the trip through millimetres, and placeWithValue compares such values for equality.
int leftOf(const Component &c) { return int(std::lround(px(c.rect.left()))); }
int topOf(const Component &c) { return int(std::lround(px(c.rect.top()))); }
int widthOf(const Component &c) { return int(std::lround(px(c.rect.width()))); }
int heightOf(const Component &c) { return int(std::lround(px(c.rect.height()))); }

// Moving the rectangle keeps its size, whereas setWidth below keeps the left edge.
void setLeft(Component &c, double left) { c.rect.moveLeft(mm(left)); }
void setTop(Component &c, double top) { c.rect.moveTop(mm(top)); }
void setWidth(Component &c, double width) { c.rect.setWidth(mm(width)); }

Component *addTo(Band &band, ComponentKind kind, const QString &name, double left, double top, double width,
                 double height)
{
    Component *c = band.add(kind, name);
    place(*c, left, top, width, height);
    return c;
}

// The width of 100 is provisional; TemplateSetup stretches the lines to the printable width.
Component *line(Band &band, const char *name)
{
    Component *c = addTo(band, ComponentKind::Line, QLatin1String(name), 0, 0, 100, 1);
    c->penWidth = 0.75;
    return c;
}

// Moves a fixed component into the band its code names, keeping its properties.
Component *intoBand(Report &report, const QString &name, bool header)
{
    Band &target = header ? report.pageHeader : report.pageFooter;
    Band &other = header ? report.pageFooter : report.pageHeader;
    if (Component *there = target.find(name))
        return there;
    Component *here = other.find(name);
    if (!here)
        return nullptr;
    // The copy is made before the removal because here points into the other band. Callers must go
    // on with the returned pointer, since one fetched earlier may refer to the removed component.
    auto moved = std::make_unique<Component>(*here);
    other.remove(name);
    return target.add(std::move(moved));
}

Component *fixed(Report &report, const char *name)
{
    return report.findComponent(QLatin1String(name));
}

// Both an empty text and the word "Default" mean that the next source in line decides.
bool isSet(const QString &value)
{
    return !value.isEmpty() && value != QLatin1String("Default");
}

// For example, a tab value of "Default" with an option of "0.00" gives "0.00"; the fallback is
// used only when neither is set.
QString firstSet(const QString &tab, const QString &option, const QString &fallback)
{
    return isSet(tab) ? tab : isSet(option) ? option : fallback;
}

// A display box: checked takes the tab's position, grey the option's when the option shows it.
QString positionCode(const std::optional<bool> &box, const QString &tabAlign, bool optionFlag, const QString &optionAlign)
{
    // A grey box follows the option completely, both whether to show and where; the tab's own
    // alignment is not looked at.
    if (!box)
        return optionFlag ? GetShowLocation(optionAlign) : QStringLiteral("NN");
    if (!*box)
        return QStringLiteral("NN");
    // A checked box with the alignment "Default" and the option "Top Left" gives "HL". If neither
    // text names a place the result is "NN", and the item is hidden although the box is checked.
    return GetShowLocation(isSet(tabAlign) ? tabAlign : optionAlign);
}

// The caller's measure wins when there is one. Otherwise the engine's width in a default font is
// rounded up, so 41.2 pixels become 42 and the text still fits.
int measured(const LayoutInput &input, const QString &text)
{
    if (input.measure)
        return input.measure(text);
    ReportEngine::FontSpec font;
    return int(std::ceil(px(ReportEngine::TextMeasure::textWidth(font, text))));
}

// A caption with its value beside it: a caption placed at the right moves left by the value's width.
void placeWithValue(Report &report, LayoutState &state, Component &caption, Component &value, const QString &code,
                    int width)
{
    SetHeaderPos(report, state, caption, code, width);
    // The right-hand position is recognised by repeating SetHeaderPos's own formula, so the two
    // must change together. With width 700, a caption of 40 and a value of 60, the caption lands
    // at 658 and moves to 598, and the value then starts at 642.
    if (leftOf(caption) == width - widthOf(caption) - 2)
        setLeft(caption, leftOf(caption) - widthOf(value));
    setTop(value, topOf(caption));
    setLeft(value, leftOf(caption) + widthOf(caption) + 4);
}

void showPair(Report &report, LayoutState &state, const char *captionName, const char *valueName, const QString &text,
              const QString &sample, const QString &code, const LayoutInput &input)
{
    const bool header = code.startsWith(QLatin1Char('H'));
    // Any code that does not start with H, "NN" included, puts the pair in the footer band; a
    // hidden pair waits there until a later run moves it back.
    Component *caption = intoBand(report, QLatin1String(captionName), header);
    Component *value = intoBand(report, QLatin1String(valueName), header);
    if (!caption || !value)
        return;
    const bool shown = code != QLatin1String("NN");
    caption->visible = shown && !text.isEmpty();
    value->visible = shown;
    if (!shown)
        return;
    caption->text = text;
    // The value's width comes from a sample text, because the real date or page number is known
    // only at print time. It has to be set before the placing below, which uses it.
    setWidth(*value, measured(input, sample));
    // Without a caption the value takes the slot itself instead of standing beside an empty label.
    if (text.isEmpty()) {
        SetHeaderPos(report, state, *value, code, input.printableWidth);
        return;
    }
    setWidth(*caption, measured(input, text));
    // Only the caption claims height in the slot; the value shares its line.
    placeWithValue(report, state, *caption, *value, code, input.printableWidth);
}

QString formatFor(const QString &letter, const QString &defFormat, const QString &money, const QString &number,
                  const QString &floating)
{
    // The row's own format wins for every letter. Otherwise E takes money, F takes floating, and
    // any other letter falls to the number format.
    if (isSet(defFormat))
        return defFormat;
    if (letter == QLatin1String("E"))
        return money;
    if (letter == QLatin1String("F"))
        return floating;
    return number;
}

// Stops at the first band that held the name, so one call removes at most one component.
void removeIfThere(Report &report, const QString &name)
{
    for (Band *band : report.bands())
        if (band->remove(name))
            return;
}

} // namespace

double px(double millimetres)
{
    return ReportEngine::ReportUnits::toScreenPixels(millimetres);
}

double mm(double pixels)
{
    return ReportEngine::ReportUnits::fromScreenPixels(pixels);
}

void buildTemplate(Report &r)
{
    r.name = QStringLiteral("ppReport1");
    r.documentName = QStringLiteral("Report");
    // The page must be set before printableWidth is called below, as the title and the shape take
    // their widths from it.
    r.page = ReportEngine::PageSetup();
    r.page.paperSize = QSizeF(210.08, 297.128);
    r.masterPipeline = QStringLiteral("DataPipe");
    r.deviceType = QStringLiteral("Screen");
    r.title.visible = false;
    const int width = printableWidth(r);
    Component *title = addTo(r.pageHeader, ComponentKind::Label, QStringLiteral("lblPageTitle"), 1, 0, width - 1, TitleHeight);
    title->font.pointSize = 12;
    title->font.bold = true;
    // The items start at the top left only provisionally; HeaderSetup gives them their place, and
    // possibly another band, on each run.
    for (const char *name : {"lblDate", "lblPage", "lblCompanyName"})
        addTo(r.pageHeader, ComponentKind::Label, QLatin1String(name), 1, 0, 40, LabelHeight)->font.pointSize = 9;
    Component *date = addTo(r.pageHeader, ComponentKind::SystemVariable, QStringLiteral("lblDateText"), 1, 0, 60, LabelHeight);
    date->variable = ReportEngine::SystemVariableKind::PrintDate;
    date->font.pointSize = 9;
    Component *page = addTo(r.pageHeader, ComponentKind::SystemVariable, QStringLiteral("lblPageNum"), 1, 0, 30, LabelHeight);
    page->variable = ReportEngine::SystemVariableKind::PageNumber;
    page->font.pointSize = 9;
    addTo(r.pageHeader, ComponentKind::Label, QStringLiteral("lblWidthCalc"), 0, 0, 10, LabelHeight)->visible = false;
    line(r.pageHeader, "colTitleLine");
    r.detail.dynamicHeight = true;
    r.detail.height = mm(DetailHeight + 2);
    Component *shape = addTo(r.detail, ComponentKind::Shape, QStringLiteral("shapeDetail"), 0, 0, width, DetailHeight + 2);
    shape->noPen = true;
    shape->brushColor = QColor(0xC1, 0xFF, 0xC1);
    shape->stretchWithBand = true;
    // Only the handler's name is stored here; TemplateSetup binds the code behind it.
    shape->onPrintHandler = QStringLiteral("shapeDetailPrint");
    line(r.pageFooter, "colFooterLine");
    Component *summary = addTo(r.pageFooter, ComponentKind::Label, QStringLiteral("lblSummary"), 1, 7, width, LabelHeight);
    summary->wordWrap = true;
    summary->font.pointSize = 9;
    line(r.summary, "colTotalLine");
}

// Truncation keeps the layout inside the page: 745.9 pixels count as 745.
int printableWidth(const Report &report)
{
    return int(px(report.page.printableWidth()));
}

// The first letter is the band and the second the side, each N when the text names none: "Top
// Centre" gives "HC", "Bottom Right" gives "FR" and an empty text gives "NN". "Top" and "Left" are
// tested first and win if a text holds several of these words.
QString GetShowLocation(const QString &position)
{
    QString code;
    code += position.contains(QLatin1String("Top"))      ? QLatin1Char('H')
            : position.contains(QLatin1String("Bottom")) ? QLatin1Char('F')
                                                         : QLatin1Char('N');
    code += position.contains(QLatin1String("Left"))     ? QLatin1Char('L')
            : position.contains(QLatin1String("Centre")) ? QLatin1Char('C')
            : position.contains(QLatin1String("Right"))  ? QLatin1Char('R')
                                                         : QLatin1Char('N');
    return code;
}

// Levels count from 1. If two columns share a level, the first in the list supplies the field.
QString FindGrpBrkField(const QList<ReportQuery::Column> &columns, int level)
{
    for (const ReportQuery::Column &column : columns)
        if (column.groupLevel == level)
            return column.fieldName;
    return {};
}

// Harmless on a fresh report: with no previous columns it only tries the names numbered 1, and
// names that are not there are passed over.
void TemplateCleanup(Report &report, LayoutState &state)
{
    ReportCustom::FormGuarded(QStringLiteral("TemplateCleanup"), [&] {
        for (int n = 1; n <= state.previousColumns + 1; ++n) {
            const QString number = QString::number(n);
            // Every kind is tried for each number, because the state keeps only the column count
            // and not which kind a column had. A new stem in TemplateSetup must be added here too.
            // The grouplabel and groupCalc names are absent because those components sit in the
            // groups' own bands.
            for (const char *stem : {"lblColumn", "varlabel", "rtfLabel", "Graphic", "checklabel", "TotalVarLabel",
                                     "TotalVarCalc"})
                removeIfThere(report, QLatin1String(stem) + number);
        }
        report.clearGroups();
        state.previousColumns = 0;
        state.previousGroupLevels.clear();
    });
}

// Places one component in the slot its code names and moves that slot down, so the order of calls
// is the order of stacking. The component's width must be final beforehand, because the centre and
// right positions depend on it.
void SetHeaderPos(Report &report, LayoutState &state, Component &component, const QString &code, int width)
{
    ReportCustom::FormGuarded(QStringLiteral("SetHeaderPos"), [&] {
        const bool header = code.startsWith(QLatin1Char('H'));
        const QChar side = code.size() > 1 ? code.at(1) : QChar();
        // "FR" gives 3 + 2 = 5, the last slot. A missing or unknown side counts as left, and any
        // band letter other than H counts as footer.
        const int slot = (header ? HeaderLeft : FooterLeft) + (side == QLatin1Char('C') ? 1 : side == QLatin1Char('R') ? 2 : 0);
        int left = 1;
        if (side == QLatin1Char('C'))
            left = int(std::lround(width / 2.0)) - int(std::lround(widthOf(component) / 2.0));
        else if (side == QLatin1Char('R'))
            left = width - widthOf(component) - 2;
        setLeft(component, left);
        setTop(component, state.slotTops[slot]);
        // The extra 4 pixels are the gap to the next item: two labels of 15 in one slot start at 0
        // and 19.
        state.slotTops[slot] += heightOf(component) + 4;
        const int bottom = topOf(component) + heightOf(component);
        // The caption start and the footer height only ever grow here, so the tallest slot
        // decides.
        if (header)
            state.captionTop = std::max(state.captionTop, bottom);
        else
            state.footerHeight = std::max(state.footerHeight, bottom);
        Q_UNUSED(report)
    });
}

// Needs captionTop and footerHeight already set by TemplateSetup, since it only raises them. With
// the default alignments, company, date and page stack at 0, 19 and 38 on the left and end at 53;
// from a start of 37 this makes captionTop 53, and the closing 8 makes it 61.
void HeaderSetup(Report &report, LayoutState &state, const LayoutInput &input, const QString &companyCode,
                 const QString &dateCode, const QString &pageCode)
{
    const ReportLoading::ReportSettings &s = input.settings;
    const ReportDefaults &d = input.defaults;
    const int width = input.printableWidth;
    // The tab's text counts only when its box is checked; grey and unchecked boxes both take the
    // option's text.
    const QString dateText = s.dateFlag.value_or(false) ? s.dateText : d.dateText;
    const QString pageText = s.pageFlag.value_or(false) ? s.pageText : d.pageText;
    const QString companyText = s.companyFlag.value_or(false) ? s.companyText : d.companyText;

    // The slots must start from zero on each run, or the items would move further down every time.
    std::fill(std::begin(state.slotTops), std::end(state.slotTops), 0);
    // The summary label lies at 7 with a height of 15, so footer items start at 30, below it.
    if (!input.summary.isEmpty()) {
        state.footerHeight = 30;
        state.slotTops[FooterLeft] = state.slotTops[FooterCentre] = state.slotTops[FooterRight] = 30;
    }
    if (Component *title = fixed(report, "lblPageTitle")) {
        title->text = s.title;
        const QString align = isSet(s.titleAlign) ? s.titleAlign : d.titleAlign;
        // The title spans the whole width and is moved by its text alignment, not by its left
        // edge. It claims height only in the slot of its alignment, so items on another side start
        // level with it.
        setLeft(*title, 1);
        setWidth(*title, width - 1);
        int slot = HeaderLeft;
        title->alignment = TextAlignment::Left;
        if (align == QLatin1String("Top Centre")) {
            title->alignment = TextAlignment::Centre;
            slot = HeaderCentre;
        } else if (align == QLatin1String("Top Right")) {
            title->alignment = TextAlignment::Right;
            slot = HeaderRight;
        }
        setTop(*title, state.slotTops[slot]);
        state.slotTops[slot] += heightOf(*title) + 2;
    }
    // Moved even when hidden, so the label sits in the band that its code selects before it is
    // placed.
    Component *company = intoBand(report, QStringLiteral("lblCompanyName"), companyCode.startsWith(QLatin1Char('H')));
    if (company) {
        company->visible = companyCode != QLatin1String("NN");
        if (company->visible) {
            company->text = companyText;
            setWidth(*company, measured(input, companyText));
            SetHeaderPos(report, state, *company, companyCode, width);
        }
    }
    showPair(report, state, "lblDate", "lblDateText", dateText, QStringLiteral("08/08/2002"), dateCode, input);
    showPair(report, state, "lblPage", "lblPageNum", pageText, QStringLiteral("9999"), pageCode, input);
    // Leaves a gap between the lowest header item and the column captions.
    state.captionTop += 8;
}

// Assumes that the components of an earlier run are gone, because it adds captions, data
// components and groups without looking for existing ones.
void TemplateSetup(Report &report, LayoutState &state, const LayoutInput &input)
{
    ReportCustom::FormGuarded(QStringLiteral("TemplateSetup"), [&] {
        const ReportLoading::ReportSettings &s = input.settings;
        const ReportDefaults &d = input.defaults;
        const int width = input.printableWidth;
        const Component *title = fixed(report, "lblPageTitle");
        // The captions start at least 17 pixels below the title, whose position still dates from
        // before this run; HeaderSetup may push them further down.
        state.captionTop = (title ? topOf(*title) + heightOf(*title) : 0) + 17;
        state.footerHeight = 16;
        state.x = 2;
        state.detailOffset = 0;
        // Has to run before the column loop, since the captions are placed at the captionTop it
        // leaves behind.
        HeaderSetup(report, state, input, positionCode(s.companyFlag, s.companyAlign, d.companyFlag, d.companyAlign),
                    positionCode(s.dateFlag, s.dateAlign, d.dateFlag, d.dateAlign),
                    positionCode(s.pageFlag, s.pageAlign, d.pageFlag, d.pageAlign));

        // The formats are resolved once for all columns; a row's own defFormat still overrides
        // them later.
        const QString money = firstSet(s.moneyFormat, d.moneyFormat, TovrinCommon::BuildLocaleMoney());
        const QString number = firstSet(s.numberFormat, d.numberFormat, QStringLiteral("0"));
        const QString floating = firstSet(s.floatFormat, d.floatFormat, QStringLiteral("0.0000"));
        const QString date = firstSet(s.dateFormat, d.dateFormat,
                                      ReportEngine::FormatSettings::fromLocale(QLocale()).shortDateFormat);

        QList<ReportEngine::Group *> groups;
        // One group per level, in level order, so the group of level g is groups[g - 1]. Header
        // and footer start hidden and are switched on by the columns that need them.
        for (int g = 1; g <= input.groupCount; ++g) {
            ReportEngine::Group *group = report.addGroup(QStringLiteral("ppGroup%1").arg(g));
            group->breakField = FindGrpBrkField(input.columns, g);
            group->header.height = mm(26);
            group->header.visible = false;
            group->footer.height = mm(36);
            group->footer.visible = false;
            groups << group;
        }
        bool totalled = false;
        const int count = int(input.columns.size());
        // Component numbers follow the column's place in the list. A column without a grid row is
        // skipped and takes no width, but its number stays used.
        for (int n = 1; n <= count; ++n) {
            const ReportQuery::Column &column = input.columns.at(n - 1);
            const ReportQuery::GridRow *row = ReportQuery::findRow(input.grid, column.fieldName);
            if (!row)
                continue;
            const QString num = QString::number(n);
            // A width set in the row wins, then the callback, then the row's plain width. A base
            // width of 20 gives a column of 20 * 3 + 30 = 90 pixels.
            const int baseWidth = row->defWidth > 0 ? row->defWidth : input.displayWidthOf ? input.displayWidthOf(*row) : row->width;
            const int colWidth = baseWidth * 3 + 30;
            const QString heading = row->defTitle.isEmpty() ? column.title : row->defTitle;
            // Becomes -1 for a column with group level 0, which the range check further down then
            // leaves out.
            const int r = column.groupLevel - 1;
            const QString &letter = row->letter;
            const bool rightAligned = letter == QLatin1String("E") || letter == QLatin1String("F") || letter == QLatin1String("N");
            if (row->group || row->total || row->display) {
                Component *caption = addTo(report.pageHeader, ComponentKind::Label, QStringLiteral("lblColumn") + num, state.x,
                                           state.captionTop, colWidth, LabelHeight);
                // A column that is grouped but not displayed keeps an empty caption here, as its
                // value appears in the group header instead.
                if (row->display || !row->group) {
                    // Starts a new line of captions and data when the column would cross the right
                    // edge: with width 700, x 650 and a column of 90, 745 is too far, so x returns
                    // to 2. Both offsets grow by 14, which keeps each caption line matched with
                    // its detail line.
                    if (state.x + colWidth + 5 > width) {
                        state.x = 2;
                        state.detailOffset += 14;
                        state.captionTop += 14;
                    }
                    place(*caption, state.x, state.captionTop, colWidth, LabelHeight);
                    caption->text = heading;
                    caption->alignment = rightAligned ? TextAlignment::Right : TextAlignment::Left;
                }
            }
            if (row->display) {
                const int top = state.detailOffset + 1;
                Component *c = nullptr;
                if (letter == QLatin1String("B")) {
                    // The box is a small square set in by a quarter of the column: for a column of
                    // 90 it starts 23 pixels from the left.
                    c = addTo(report.detail, ComponentKind::DBCheckBox, QStringLiteral("checklabel") + num,
                              state.x + std::lround(colWidth / 4.0), top, DetailHeight, DetailHeight);
                } else if (letter == QLatin1String("G")) {
                    // The picture is as high as the column is wide.
                    c = addTo(report.detail, ComponentKind::DBImage, QStringLiteral("Graphic") + num, state.x, top, colWidth, colWidth);
                    c->keepAspect = true;
                    c->stretchPicture = true;
                } else if (letter == QLatin1String("M")) {
                    c = addTo(report.detail, ComponentKind::DBRichText, QStringLiteral("rtfLabel") + num, state.x, top, colWidth,
                              DetailHeight);
                    c->stretch = true;
                } else {
                    c = addTo(report.detail, ComponentKind::DBText, QStringLiteral("varlabel") + num, state.x, top, colWidth,
                              DetailHeight);
                    // Right alignment is the starting point; A, D and T switch back to left, so
                    // their values line up with their captions.
                    c->alignment = TextAlignment::Right;
                    if (letter == QLatin1String("A")) {
                        c->alignment = TextAlignment::Left;
                    } else if (letter == QLatin1String("D")) {
                        c->displayFormat = isSet(row->defFormat) ? row->defFormat : date;
                        c->alignment = TextAlignment::Left;
                        // An empty date may arrive as zero, which would otherwise print as a real
                        // date.
                        c->blankWhenZero = true;
                    } else if (letter == QLatin1String("T")) {
                        c->displayFormat = isSet(row->defFormat) ? row->defFormat : QStringLiteral("hh:mm am/pm");
                        c->alignment = TextAlignment::Left;
                        c->blankWhenZero = true;
                    } else if (rightAligned) {
                        c->displayFormat = formatFor(letter, row->defFormat, money, number, floating);
                    }
                    report.detail.sendToBack(c);
                }
                c->field = column.fieldName;
                c->transparent = true;
            }
            // Only a column with a level between 1 and groupCount steers a group.
            if (r >= 0 && r < groups.size()) {
                ReportEngine::Group *group = groups.at(r);
                // A displayed group column already shows its value in the detail lines, so the
                // header with its bold label is used only for a hidden one.
                group->header.visible = !row->display;
                group->newPage = row->pageBreak;
                if (!row->display) {
                    Component *label = addTo(group->header, ComponentKind::DBText, QStringLiteral("grouplabel%1").arg(r + 1), 1,
                                             4, 400, LabelHeight);
                    label->field = column.fieldName;
                    label->font.bold = true;
                    if (letter == QLatin1String("B"))
                        label->displayFormat = QStringLiteral("True;False");
                }
            }
            // Sums need the column to be displayed, because they stand under it at the same x and
            // width.
            if (row->total && row->display) {
                const QString format = formatFor(letter, row->defFormat, money, number, floating);
                // Each group level gets its own sum, restarting with that group: column 3 with two
                // groups yields groupCalc3_1 and groupCalc3_2. One totalled column is enough to
                // make all the group footers visible.
                for (int i = 0; i < groups.size(); ++i) {
                    groups.at(i)->footer.visible = true;
                    Component *sum = addTo(groups.at(i)->footer, ComponentKind::DBCalc,
                                           QStringLiteral("groupCalc%1_%2").arg(n).arg(i + 1), state.x, 4, colWidth, LabelHeight);
                    sum->field = column.fieldName;
                    sum->resetGroup = groups.at(i)->name;
                    sum->alignment = TextAlignment::Right;
                    sum->displayFormat = format;
                    sum->font.bold = true;
                }
                // No resetGroup is set here, unlike in the group sums, as this is the total for
                // the whole report.
                Component *total = addTo(report.summary, ComponentKind::DBCalc, QStringLiteral("TotalVarCalc") + num, state.x, 14,
                                         colWidth, LabelHeight);
                total->field = column.fieldName;
                total->alignment = TextAlignment::Right;
                total->displayFormat = format;
                total->font.bold = true;
                totalled = true;
            }
            // A column that is only grouped uses no width. Otherwise the next one starts 5 pixels
            // further on: from 2, a column of 90 leads to 97.
            if (row->total || row->display)
                state.x += colWidth + 5;
        }
        if (totalled) {
            // The number in the name is the column count, which keeps it within the range that
            // TemplateCleanup goes through.
            Component *label = addTo(report.summary, ComponentKind::Label, QStringLiteral("TotalVarLabel%1").arg(count), 1, 14,
                                     120, LabelHeight);
            label->text = QStringLiteral("GRAND TOTAL");
            label->font.bold = true;
        }
        state.alternateRows = s.alternateRow;
        report.pdfRichTextAsImage = s.richTextAsImage;
        // The bands are sized only now, because wrapping may have moved captionTop down. A
        // captionTop of 61 gives a header of 77 pixels, with the title line on its last pixel at
        // 76.
        report.pageHeader.height = mm(state.captionTop + 16);
        report.pageFooter.height = mm(state.footerHeight);
        report.summary.height = mm(34);
        if (Component *c = fixed(report, "colTotalLine"))
            place(*c, 0, 0, width, 1);
        if (Component *c = fixed(report, "colTitleLine"))
            place(*c, 0, state.captionTop + 16 - 1, width, 1);
        if (Component *c = fixed(report, "colFooterLine"))
            place(*c, 0, 2, width, 1);
        if (Component *c = fixed(report, "lblSummary")) {
            c->text = input.summary;
            place(*c, 1, 7, width, LabelHeight);
        }
        if (Component *shape = fixed(report, "shapeDetail")) {
            shape->brushColor = input.shading;
            // Sent back after the data components, some of which were sent back themselves, so
            // that the shading lies behind all of them.
            report.detail.sendToBack(shape);
        }
        report.bindComponentHandler(QStringLiteral("shapeDetailPrint"),
                                    [alternate = state.alternateRows](Component &shape, const ReportEngine::PrintContext &context) {
                                        shape.visible = alternate && context.recordNumber % 2 == 0;
                                    });
        // Kept for the next TemplateCleanup, which counts up to it to find this run's components.
        state.previousColumns = count;
    });
}

} // namespace ReportLayouts
