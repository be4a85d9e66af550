/*
 * Turns a report and its data into pages of positioned draw commands. begin() resolves fields and
 * checks groups, step() then walks the master records, and finish() fills in the page counts and
 * hands over the result. A band passes through layoutBand(), which turns components into commands
 * relative to the band, and then place(), which breaks pages, cuts tall bands and shifts the
 * commands to page coordinates. All steps share the cursor y, the body limits, the current page
 * and the current record, so bands have to be printed in paper order.
 */
#include "ReportLayout.h"

#include "DataPipeline.h"
#include "DisplayFormat.h"
#include "Expression.h"
#include "PrintContext.h"
#include "Report.h"
#include "ReportError.h"
#include "RichText.h"
#include "TextMeasure.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace ReportEngine {

namespace {

// Running figures of one DBCalc component. All four are kept whatever the calculation, and the
// kind only matters when result() is asked.
struct Accumulator
{
    double sum = 0.0;
    int count = 0;
    double minimum = 0.0;
    double maximum = 0.0;

    void add(const QVariant &value)
    {
        // Nulls change neither the sum nor the count, so 4, null, 8 gives a count of 2 and an
        // average of 6, not 4.
        if (!value.isValid() || value.isNull())
            return;
        const double number = value.toDouble();
        // The first value seeds both extremes; otherwise the initial 0 would win as the minimum of
        // a series such as 5, 7.
        minimum = count == 0 ? number : std::min(minimum, number);
        maximum = count == 0 ? number : std::max(maximum, number);
        sum += number;
        ++count;
    }

    // With nothing added every kind yields 0, and the average avoids dividing by a zero count.
    double result(CalcKind kind) const
    {
        switch (kind) {
        case CalcKind::Sum:
            return sum;
        case CalcKind::Count:
            return count;
        case CalcKind::Minimum:
            return minimum;
        case CalcKind::Maximum:
            return maximum;
        case CalcKind::Average:
            return count == 0 ? 0.0 : sum / count;
        }
        return 0.0;
    }
};

// What the layout works out once per component before the first record.
struct Prepared
{
    // At most one of this and otherField is set. A count without a field leaves both unset.
    int masterField = -1;           // index in the master record
    Engine::Field *otherField = nullptr; // a field of another pipeline
    std::optional<Expression> expression;
    QImage picture;
    // Kept here between records; resetTotals() clears it when its reset group starts again.
    Accumulator total;
};

// Three rules in order: a real boolean decides by itself, then a given checkedValue must match the
// whole text, and only without one does the list of usual words apply. With checkedValue "J" the
// text " j " is checked but "1" is not.
bool isChecked(const QVariant &value, const QString &checkedValue)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (!checkedValue.isEmpty())
        return text.compare(checkedValue, Qt::CaseInsensitive) == 0;
    static const QStringList yes{"TRUE", "T", "Y", "YES", "1"};
    return yes.contains(text.toUpper());
}

// Empty or unreadable data leaves a null image instead of raising an error.
QImage pictureFrom(const QVariant &value)
{
    QImage image;
    const QByteArray bytes = value.toByteArray();
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

DrawKind shapeKind(ShapeKind shape)
{
    switch (shape) {
    case ShapeKind::RoundRectangle:
        return DrawKind::RoundRectangle;
    case ShapeKind::Ellipse:
        return DrawKind::Ellipse;
    default:
        return DrawKind::Rectangle;
    }
}

} // namespace

// The working state of one run. Components are referred to by address, so the report must outlive
// it and keep its components in place while it runs.
struct ReportLayout::Private
{
    explicit Private(Report &r)
        : report(r)
        , formatter(r.formatSettings)
    {
    }

    Report &report;
    DisplayFormat formatter;
    // Set once in begin(), so the date and time are the same on all pages even if the run takes
    // long.
    QDateTime now;
    std::unique_ptr<DataPipeline> master;
    std::unordered_map<const Component *, Prepared> prepared;
    RenderedReport out;
    // Points into out.pages. Appending a page may move the list's storage, so it is taken again
    // after each append.
    RenderedPage *page = nullptr;
    // Distance from the top edge of the paper to where the next band goes, top margin included.
    double y = 0.0;
    // bodyTop is where the page header ended and bodyBottom where the page footer begins; the
    // other bands flow between them.
    double bodyTop = 0.0;
    double bodyBottom = 0.0;
    // Runs on over the whole report and is not restarted per page. The commands of one placed band
    // share a number, and each piece of a cut band gets its own.
    int line = 0;
    bool started = false;
    bool done = false;
    bool singlePass = false; // no master pipeline: the detail band prints once

    // The record printed last, compared with current to find which groups start. It is empty
    // before the first record.
    std::optional<RecordSnapshot> previous;
    // Source of all master field values while bands are laid out. It is empty without a master
    // pipeline and again after the last record, which ends the loop in step().
    std::optional<RecordSnapshot> current;
    int recordNumber = 0;

    // ---- checking and preparing ---------------------------------------------------------

    void prepare()
    {
        for (const Band *band : report.bands()) {
            for (const auto &component : band->components())
                prepared[component.get()] = prepareComponent(*component);
        }
    }

    // An empty pipeline name means the master pipeline.
    bool isMaster(const QString &pipeline) const
    {
        return pipeline.isEmpty() || pipeline.compare(report.masterPipeline, Qt::CaseInsensitive) == 0;
    }

    // Resolves names to an index, field pointer, expression or picture, so that a wrong name stops
    // the run before the first page and records need no lookup by name.
    Prepared prepareComponent(const Component &component)
    {
        Prepared result;
        if (component.kind() == ComponentKind::Variable) {
            // Parsed once; layoutComponent() dereferences the expression without a test and relies
            // on this for each Variable.
            result.expression = Expression::parse(component.text);
        } else if (component.kind() == ComponentKind::Image) {
            result.picture.loadFromData(component.picture);
        } else if (component.isDataAware()) {
            // A count without a field counts records, so there is nothing to look up; accumulate()
            // adds 1 for it.
            const bool countOnly = component.kind() == ComponentKind::DBCalc && component.calc == CalcKind::Count
                && component.field.isEmpty();
            if (countOnly)
                return result;
            if (component.field.isEmpty())
                throw ReportError(QStringLiteral("Component \"%1\" of report \"%2\" has no data field").arg(component.name, report.name));
            if (isMaster(component.pipeline)) {
                if (!master)
                    throw ReportError(QStringLiteral("Component \"%1\": the pipeline \"%2\" is not available")
                                          .arg(component.name, report.masterPipeline));
                result.masterField = master->fieldIndex(component.field);
                if (result.masterField < 0)
                    throw ReportError(QStringLiteral("Component \"%1\": the field \"%2\" is not in pipeline \"%3\"")
                                          .arg(component.name, component.field, report.masterPipeline));
            } else {
                Engine::DataSet *other = report.pipeline(component.pipeline);
                if (!other)
                    throw ReportError(QStringLiteral("Component \"%1\": the pipeline \"%2\" is not available")
                                          .arg(component.name, component.pipeline));
                // A secondary pipeline is opened but not moved by the layout: its components show
                // the record it stands on when they are printed.
                if (!other->isActive())
                    other->open();
                result.otherField = other->findField(component.field);
                if (!result.otherField)
                    throw ReportError(QStringLiteral("Component \"%1\": the field \"%2\" is not in pipeline \"%3\"")
                                          .arg(component.name, component.field, component.pipeline));
            }
        }
        // resetTotals() matches by name, so an unknown group would never match and the total would
        // silently run over the whole report.
        if (component.kind() == ComponentKind::DBCalc && !component.resetGroup.isEmpty() && !report.group(component.resetGroup))
            throw ReportError(QStringLiteral("Component \"%1\": the reset group \"%2\" does not exist")
                                  .arg(component.name, component.resetGroup));
        return result;
    }

    // breakValue() uses the field index without testing it, so a missing break field has to be
    // caught here. Without a master pipeline the field test is skipped, because only printRecord()
    // uses the groups and it then never runs.
    void checkGroups()
    {
        for (const auto &group : report.groups()) {
            if (!isMaster(group->breakPipeline))
                throw ReportError(QStringLiteral("Group \"%1\" must break on the master pipeline \"%2\"")
                                      .arg(group->name, report.masterPipeline));
            if (master && master->fieldIndex(group->breakField) < 0)
                throw ReportError(QStringLiteral("Group \"%1\": the break field \"%2\" is not in pipeline \"%3\"")
                                      .arg(group->name, group->breakField, report.masterPipeline));
        }
    }

    // ---- values --------------------------------------------------------------------------

    QVariant fieldValue(const QString &pipeline, const QString &field) const
    {
        // Master values come from the snapshot, not from the data set: when group footers are
        // printed the pipeline has already moved to the next record, while current still holds the
        // one they close.
        if (isMaster(pipeline)) {
            if (!master || !current)
                return QVariant();
            const int index = master->fieldIndex(field);
            return index >= 0 ? current->values.value(index) : QVariant();
        }
        if (Engine::DataSet *other = report.pipeline(pipeline)) {
            if (Engine::Field *f = other->findField(field))
                return f->value();
        }
        return QVariant();
    }

    // Like fieldValue(), but through the index or pointer found by prepareComponent(). The
    // component's kind plays no part.
    QVariant componentValue(const Component &, const Prepared &p) const
    {
        if (p.masterField >= 0)
            return current ? current->values.value(p.masterField) : QVariant();
        if (p.otherField)
            return p.otherField->value();
        return QVariant();
    }

    // What print handlers get to see. The value reader captures this, so the context must not be
    // used after the layout is gone. Without a current record the record number is 0.
    PrintContext context() const
    {
        PrintContext ctx;
        ctx.report = &report;
        ctx.recordNumber = current ? current->recordNumber : 0;
        ctx.pageNumber = page ? page->number : 0;
        ctx.valueReader = [this](const QString &pipeline, const QString &field) { return fieldValue(pipeline, field); };
        return ctx;
    }

    FunctionContext functionContext() const
    {
        return FunctionContext{&formatter, now};
    }

    // Returns the text and, for page variables, also marks the command so that its number can be
    // corrected later. It reads page, so a page must have been started.
    QString systemVariableText(const Component &component, DrawCommand &command) const
    {
        switch (component.variable) {
        case SystemVariableKind::PrintDate:
            return formatter.formatDateTime(now, component.displayFormat.isEmpty() ? formatter.settings().shortDateFormat : component.displayFormat);
        case SystemVariableKind::PrintTime:
            return formatter.formatDateTime(now, component.displayFormat.isEmpty() ? formatter.settings().longTimeFormat : component.displayFormat);
        case SystemVariableKind::PrintDateTime:
            return formatter.formatDateTime(now, component.displayFormat.isEmpty() ? QStringLiteral("c") : component.displayFormat);
        case SystemVariableKind::PageNumber:
            // A band is laid out before its page is certain; these two marks let movedToNewPage()
            // find the command and write the new number.
            command.variable = SystemVariableKind::PageNumber;
            command.pageNumber = page->number;
            return QString::number(page->number);
        case SystemVariableKind::DocumentName:
            return report.documentName;
        case SystemVariableKind::PageCount:
        case SystemVariableKind::PageNOfM:
            // The total is known only after the last page, so the text holds a placeholder until
            // resolvePageCounts() replaces it.
            command.pendingPageCount = true;
            command.variable = component.variable;
            command.pageNumber = page->number;
            return pageCountText(component.variable, page->number, 0);
        }
        return QString();
    }

    // A count of 0 stands for not yet known: page 3 first reads "Page 3 of ?" and, in a report of
    // 12 pages, finally "Page 3 of 12".
    static QString pageCountText(SystemVariableKind kind, int pageNumber, int pageCount)
    {
        const QString count = pageCount > 0 ? QString::number(pageCount) : QStringLiteral("?");
        if (kind == SystemVariableKind::PageCount)
            return count;
        return QStringLiteral("Page %1 of %2").arg(pageNumber).arg(count);
    }

    // ---- one component --------------------------------------------------------------------

    DrawCommand baseCommand(const Component &component, BandKind band) const
    {
        DrawCommand command;
        command.component = component.name;
        command.band = band;
        // Relative to the band until placeCommands() adds the left margin and the band's position
        // on the page.
        command.rect = component.rect;
        command.font = component.font;
        command.alignment = component.alignment;
        command.wordWrap = component.wordWrap;
        command.transparent = component.transparent;
        command.background = component.background;
        command.save = component.save;
        command.saveOrder = component.saveOrder;
        command.penWidth = component.penWidth;
        command.penColor = component.penColor;
        command.noPen = component.noPen;
        command.brushColor = component.brushColor;
        command.keepAspect = component.keepAspect;
        command.stretchPicture = component.stretchPicture;
        return command;
    }

    // Stretching only enlarges: a component designed 12 high becomes 30 for a text measuring 30,
    // but stays 12 for one measuring 8.
    void setText(DrawCommand &command, const Component &component, const QString &text)
    {
        command.kind = DrawKind::Text;
        command.text = text;
        if (component.canStretch()) {
            const double height = TextMeasure::textHeight(component.font, text, component.rect.width(), component.wordWrap);
            command.rect.setHeight(std::max(component.rect.height(), height));
        }
    }

    // Works out the content of one component from the current record and totals. Print handlers
    // have already run, so it sees any properties they changed.
    DrawCommand layoutComponent(const Component &component, Prepared &p, BandKind band)
    {
        DrawCommand command = baseCommand(component, band);
        switch (component.kind()) {
        case ComponentKind::Label:
        case ComponentKind::Memo:
            setText(command, component, component.text);
            break;
        case ComponentKind::SystemVariable:
            command.kind = DrawKind::Text;
            // The designed height is kept, so replacing the page number or count later cannot
            // upset the layout.
            command.text = systemVariableText(component, command);
            break;
        case ComponentKind::Variable: {
            const QVariant value = p.expression->evaluate(
                [this](const QString &pipeline, const QString &name) { return fieldValue(pipeline, name); },
                functionContext());
            command.value = value;
            command.displayFormat = component.displayFormat;
            setText(command, component, formatter.format(value, component.displayFormat, component.blankWhenZero));
            break;
        }
        case ComponentKind::DBText:
        case ComponentKind::DBMemo: {
            const QVariant value = componentValue(component, p);
            command.value = value;
            command.displayFormat = component.displayFormat;
            setText(command, component, formatter.format(value, component.displayFormat, component.blankWhenZero));
            break;
        }
        case ComponentKind::DBCalc: {
            // The total as it stands at this moment. In a detail band it includes the current
            // record, in a group footer the whole group, and in a group header it is 0 if that
            // group has just reset it.
            const double result = p.total.result(component.calc);
            command.value = result;
            command.displayFormat = component.displayFormat;
            command.kind = DrawKind::Text;
            command.text = formatter.format(result, component.displayFormat, component.blankWhenZero);
            break;
        }
        case ComponentKind::DBCheckBox: {
            const QVariant value = componentValue(component, p);
            command.kind = DrawKind::CheckBox;
            command.checked = isChecked(value, component.checkedValue);
            command.value = command.checked;
            command.text = formatter.formatBoolean(command.checked, component.displayFormat);
            break;
        }
        case ComponentKind::DBRichText: {
            // Both the plain text and the HTML are kept, and cutText() has to split the two
            // together.
            const RichTextContent content = readRichText(componentValue(component, p).toString());
            command.kind = DrawKind::RichText;
            command.text = content.plainText;
            command.richHtml = content.html;
            if (component.canStretch()) {
                const double height = TextMeasure::richTextHeight(content.html, component.font, component.rect.width());
                command.rect.setHeight(std::max(component.rect.height(), height));
            }
            break;
        }
        case ComponentKind::Image:
            command.kind = DrawKind::Image;
            command.image = p.picture;
            break;
        case ComponentKind::DBImage:
            command.kind = DrawKind::Image;
            command.image = pictureFrom(componentValue(component, p));
            break;
        case ComponentKind::Line:
            command.kind = DrawKind::Line;
            command.rect = lineRect(component);
            break;
        case ComponentKind::Shape:
            command.kind = shapeKind(component.shape);
            break;
        }
        return command;
    }

    // Reduces the component to one of its edges, as a rectangle without thickness. For a rectangle
    // at 10, 5 sized 100 by 20, Bottom gives 10, 25 sized 100 by 0.
    static QRectF lineRect(const Component &component)
    {
        const QRectF r = component.rect;
        switch (component.lineSide) {
        case LineSide::Top:
            return QRectF(r.left(), r.top(), r.width(), 0);
        case LineSide::Bottom:
            return QRectF(r.left(), r.bottom(), r.width(), 0);
        case LineSide::Left:
            return QRectF(r.left(), r.top(), 0, r.height());
        case LineSide::Right:
            return QRectF(r.right(), r.top(), 0, r.height());
        }
        return r;
    }

    // ---- bands and pages -------------------------------------------------------------------

    // A band laid out but not yet placed on a page.
    struct LaidBand
    {
        const Band *band = nullptr;
        QList<DrawCommand> commands;
        // Runs parallel to commands, so both are filled through add() only. placeCommands() needs
        // the component to know whether a shape stretches with its band.
        QList<const Component *> sources; // the component of each command
        double height = 0.0;

        void add(DrawCommand command, const Component *source)
        {
            commands << std::move(command);
            sources << source;
        }
    };

    // Runs the print events and lays the components out; the band is placed by place().
    LaidBand layoutBand(Band &band)
    {
        LaidBand laid;
        laid.band = &band;
        laid.height = band.height;
        const PrintContext ctx = context();
        laid.commands.reserve(qsizetype(band.components().size()));
        for (const auto &component : band.components()) {
            // Handlers run before the visibility test, so they can show or hide the component for
            // this very record. They change the component itself, so the change lasts until
            // something sets it back.
            if (const Report::ComponentHandler *handler = report.componentHandler(component->onPrintHandler))
                (*handler)(*component, ctx);
            if (component->onPrint)
                component->onPrint(*component, ctx);
            if (!component->visible)
                continue;
            laid.add(layoutComponent(*component, prepared[component.get()], band.kind()), component.get());
            // The band only grows, down to the lowest component bottom. Without dynamicHeight a
            // stretched text may reach below the band's height.
            if (band.dynamicHeight)
                laid.height = std::max(laid.height, laid.commands.back().rect.bottom());
        }
        return laid;
    }

    // These bands must not break pages: startPage() and endPage() print them, so a break from here
    // would start another page inside the one being started or ended.
    static bool isFixedPlace(const Band &band)
    {
        return band.kind() == BandKind::PageHeader || band.kind() == BandKind::PageFooter;
    }

    // At the top of the body a band counts as fitting whatever its height, since a new page would
    // offer no more room; place() then cuts it. The small tolerance absorbs rounding. With a body
    // from 50 to 750 and y at 700, a height of 50 fits and 60 does not.
    bool fits(double height) const
    {
        return y + height <= bodyBottom + 1e-6 || y <= bodyTop + 1e-6;
    }

    // Page numbers laid out before a page break belong to the new page.
    void movedToNewPage(LaidBand &laid) const
    {
        for (DrawCommand &command : laid.commands) {
            if (command.pendingPageCount) {
                // Only the number is updated here; the text still waits for the page count.
                command.pageNumber = page->number;
            } else if (command.variable == SystemVariableKind::PageNumber && command.pageNumber > 0) {
                command.pageNumber = page->number;
                command.text = QString::number(page->number);
            }
        }
    }

    // Puts a laid band at y and moves y below it. With a body from 50 to 750, a band 900 high
    // arriving at 300 first goes to a new page, 700 of it is placed there, and the remaining 200
    // follows on the next page.
    void place(LaidBand &laid)
    {
        if (!isFixedPlace(*laid.band) && !fits(laid.height)) {
            newPage();
            movedToNewPage(laid);
        }
        // A band taller than the page goes on over the next pages, cut after a line of its text.
        while (!isFixedPlace(*laid.band) && laid.height > bodyBottom - y + 1e-6) {
            LaidBand rest = cutBand(laid, bodyBottom - y, y <= bodyTop + 1e-6);
            // The upper piece must be placed before newPage(), which replaces both page and y.
            placeCommands(laid, y);
            newPage();
            movedToNewPage(rest);
            laid = std::move(rest);
        }
        placeCommands(laid, y);
        // The footer lies outside the flow of the body. The page header does advance y, which is
        // how startPage() learns where the body begins.
        if (laid.band->kind() != BandKind::PageFooter)
            y += laid.height;
    }

    // Cuts a laid band at a height: what lies above the cut stays in laid, the rest is returned
    // as a band of its own starting at the cut. A text across the cut is split after its last
    // line above it (on a page of its own, after one line at least); anything else across the
    // cut stays whole above it.
    static LaidBand cutBand(LaidBand &laid, double cut, bool wholePage)
    {
        LaidBand kept;
        LaidBand rest;
        kept.band = rest.band = laid.band;
        for (qsizetype i = 0; i < laid.commands.size(); ++i) {
            DrawCommand &command = laid.commands[i];
            const Component *source = laid.sources.at(i);
            if (command.rect.bottom() <= cut + 1e-6) {
                kept.add(std::move(command), source);
            } else if (command.rect.top() >= cut - 1e-6) {
                // The rest counts from the cut: with a cut at 700, a label at 720 lands at 20 in
                // the next piece.
                command.rect.translate(0, -cut);
                rest.add(std::move(command), source);
            } else if (command.kind == DrawKind::Text || command.kind == DrawKind::RichText) {
                cutText(command, source, cut, wholePage, kept, rest);
            } else {
                // Pictures, lines and shapes are not divided or repeated. One that does not
                // stretch with its band may therefore reach below the cut.
                kept.add(std::move(command), source);
            }
        }
        kept.height = cut;
        rest.height = laid.height - cut;
        // The last line above the cut rarely ends exactly on it, so the text left over can be
        // taller than the band left over. A text 360 high cut at 100 may keep 96, which leaves 264
        // although 360 - 100 is only 260.
        for (const DrawCommand &command : std::as_const(rest.commands))
            rest.height = std::max(rest.height, command.rect.bottom());
        // Done last, because the loop works on references into laid.commands.
        laid = std::move(kept);
        return rest;
    }

    static void cutText(DrawCommand &command, const Component *source, double cut, bool wholePage, LaidBand &kept,
                        LaidBand &rest)
    {
        // Height left for this text above the cut, measured from its own top and not from the
        // band's.
        const double room = cut - command.rect.top();
        // Text at the very top of a page has the whole page: it gives at least one line.
        const bool firstLineAnyway = wholePage && command.rect.top() <= 1e-6;
        DrawCommand second = command;
        double firstHeight = 0.0;
        if (command.kind == DrawKind::Text) {
            const TextMeasure::TextCut at = TextMeasure::cutText(command.font, command.text, command.rect.width(),
                                                                 command.wordWrap, room, firstLineAnyway);
            // The whole text ends above the cut and only its rectangle crosses it, so there is
            // nothing to carry over.
            if (at.position >= command.text.size()) {
                kept.add(std::move(command), source);
                return;
            }
            firstHeight = at.height;
            // The remainder has to be taken before the next line shortens the text.
            second.text = command.text.mid(at.position);
            command.text = command.text.left(at.position);
            // The line break at the cut already separates the two parts, so the upper one does not
            // keep it.
            if (command.text.endsWith(QLatin1Char('\n')))
                command.text.chop(1);
        } else {
            const TextMeasure::RichTextCut at
                = TextMeasure::cutRichText(command.richHtml, command.font, command.rect.width(), room, firstLineAnyway);
            if (!at.cut) {
                kept.add(std::move(command), source);
                return;
            }
            firstHeight = at.height;
            command.richHtml = at.firstHtml;
            command.text = at.firstText;
            second.richHtml = at.restHtml;
            second.text = at.restText;
        }
        if (firstHeight <= 0.0) {
            command.rect.translate(0, -cut);
            rest.add(std::move(command), source);
            return;
        }
        // The remainder starts at the top of the next piece and takes the height the first part
        // did not use: 360 with 96 kept leaves 264.
        second.rect = QRectF(command.rect.left(), 0.0, command.rect.width(), command.rect.height() - firstHeight);
        command.rect.setHeight(firstHeight);
        kept.add(std::move(command), source);
        rest.add(std::move(second), source);
    }

    // A hidden band takes no space, and the print handlers of its components do not run.
    void printBand(Band &band)
    {
        if (!band.visible)
            return;
        LaidBand laid = layoutBand(band);
        place(laid);
    }

    // Moves the commands onto the current page in page coordinates. The laid band's commands are
    // moved from and must not be used again.
    void placeCommands(LaidBand &laid, double top)
    {
        const double left = report.page.margins.left();
        for (qsizetype i = 0; i < laid.commands.size(); ++i) {
            DrawCommand &command = laid.commands[i];
            const Component *component = laid.sources.at(i);
            // Only now is the height of the band, or of this piece of it, final. The lower limit
            // of 0 covers a shape that begins below the band's end.
            if (component->kind() == ComponentKind::Shape && component->stretchWithBand)
                command.rect.setHeight(std::max(0.0, laid.height - command.rect.top()));
            command.rect.translate(left, top);
            command.line = line;
            page->commands << std::move(command);
        }
        ++line;
    }

    void startPage()
    {
        // The number is taken from the list's size before the append, so the first page is 1.
        out.pages.append(RenderedPage{int(out.pages.size()) + 1, {}});
        page = &out.pages.last();
        page->commands.reserve(256);
        const QSizeF size = report.page.pageSize();
        y = report.page.margins.top();
        // The footer's designed height is kept free at the bottom, or nothing when it is hidden. A
        // page 842 high with a bottom margin of 40 and a footer of 30 has its body end at 772.
        bodyBottom = size.height() - report.page.margins.bottom()
            - (report.pageFooter.visible ? report.pageFooter.height : 0.0);
        printBand(report.pageHeader);
        // Taken after the header is printed, so a header that grew pushes the body down.
        bodyTop = y;
    }

    // Prints the footer at its fixed place however full the page is. It must run while page still
    // points to the page being closed, or the footer would land on the next one with the wrong
    // number.
    void endPage()
    {
        if (report.pageFooter.visible) {
            const double saved = y;
            y = bodyBottom;
            printBand(report.pageFooter);
            y = saved;
        }
    }

    void newPage()
    {
        endPage();
        startPage();
    }

    // ---- records and groups ---------------------------------------------------------------

    QVariant breakValue(const RecordSnapshot &record, const Group &group) const
    {
        return record.values.value(master->fieldIndex(group.breakField));
    }

    // Index of the outermost group whose value differs between two records; -1 when none.
    int firstBreak(const RecordSnapshot &a, const RecordSnapshot &b) const
    {
        const auto &groups = report.groups();
        for (int g = 0; g < int(groups.size()); ++g) {
            // Outer groups are tested first, and callers treat all groups from this index on as
            // broken: when the outer of two groups changes, the inner one restarts too, even if
            // its own value is the same.
            if (breakValue(a, *groups[g]) != breakValue(b, *groups[g]))
                return g;
        }
        return -1;
    }

    // A total with an empty reset group matches no named group and so runs over the whole report.
    void resetTotals(const Group &group)
    {
        for (auto &[component, p] : prepared) {
            if (component->kind() == ComponentKind::DBCalc && component->resetGroup.compare(group.name, Qt::CaseInsensitive) == 0)
                p.total = Accumulator{};
        }
    }

    // Must run exactly once per record, after the group resets and before the detail band is laid
    // out.
    void accumulate()
    {
        for (auto &[component, p] : prepared) {
            if (component->kind() != ComponentKind::DBCalc)
                continue;
            if (component->calc == CalcKind::Count && component->field.isEmpty())
                p.total.add(1);
            else
                p.total.add(componentValue(*component, p));
        }
    }

    // Prints one record with the group headers it opens and the group footers it closes, then
    // moves to the next record. Headers and detail are all laid out before being placed, because
    // their joint height decides on a page break.
    void printRecord()
    {
        const auto &groups = report.groups();
        // For the first record all groups start, hence 0 without a previous record.
        const int from = previous ? firstBreak(*previous, *current) : 0;
        QList<LaidBand> headers;
        if (from >= 0 && !groups.empty()) {
            // A group that starts on a new page takes the headers of the groups around it along.
            bool breakPage = false;
            for (int g = from; g < int(groups.size()); ++g)
                breakPage = breakPage || groups[g]->newPage;
            // No break before the first record, so the title stays with the first group, and none
            // on a page whose body is still empty. It comes before the resets, so the footer of
            // the closing page still shows the old group's totals.
            if (previous && breakPage && y > bodyTop + 1e-6)
                newPage();
            for (int g = from; g < int(groups.size()); ++g) {
                // Reset before the header is laid out, so the header does not show the previous
                // group's figures.
                resetTotals(*groups[g]);
                if (groups[g]->header.visible)
                    headers << layoutBand(groups[g]->header);
            }
        }
        accumulate();
        // A detail without a band marks a hidden one: it adds no height and is not placed, though
        // its record was accumulated.
        LaidBand detail = report.detail.visible ? layoutBand(report.detail) : LaidBand{};
        // Group headers stay with the first record of their group, unless they could never fit.
        double together = detail.height;
        for (const LaidBand &header : headers)
            together += header.height;
        // Two headers of 20 and a detail of 30 need 70 together; with 60 left all three move to
        // the next page. If they exceed a whole body, each is placed on its own instead.
        if (!headers.isEmpty() && !fits(together) && together <= bodyBottom - bodyTop) {
            newPage();
            for (LaidBand &header : headers)
                movedToNewPage(header);
            movedToNewPage(detail);
        }
        for (LaidBand &header : headers)
            place(header);
        if (detail.band)
            place(detail);
        ++recordNumber;

        // Reads one record ahead, because only the next record tells whether a group ends here.
        master->next();
        std::optional<RecordSnapshot> next;
        if (!master->atEnd())
            next = master->read();
        // After the last record all groups close.
        const int footFrom = next ? firstBreak(*current, *next) : 0;
        if (footFrom >= 0) {
            // Innermost first, the reverse of the headers: with three groups and a break at index
            // 1, footer 2 is printed and then footer 1.
            for (int g = int(groups.size()) - 1; g >= footFrom; --g)
                printBand(groups[g]->footer);
        }
        previous = std::move(current);
        current = std::move(next);
    }

    // Builds its single page directly, without startPage(), so neither page header, footer nor
    // title appears with the message.
    void printNoData()
    {
        out.noData = true;
        out.pages.append(RenderedPage{1, {}});
        page = &out.pages.last();
        DrawCommand message;
        message.kind = DrawKind::Text;
        message.component = QStringLiteral("NoDataMessage");
        message.text = report.noDataMessage;
        message.font.pointSize = 12;
        message.alignment = TextAlignment::Centre;
        message.wordWrap = true;
        const double width = report.page.printableWidth();
        message.rect = QRectF(report.page.margins.left(), report.page.margins.top() + 20.0, width,
                              TextMeasure::textHeight(message.font, message.text, width, true));
        page->commands << message;
    }

    // Only texts change; positions stay as laid out. Clearing the flag makes a second call
    // harmless.
    void resolvePageCounts()
    {
        const int count = out.pageCount();
        for (RenderedPage &p : out.pages) {
            for (DrawCommand &command : p.commands) {
                if (command.pendingPageCount) {
                    command.text = pageCountText(command.variable, command.pageNumber, count);
                    command.pendingPageCount = false;
                }
            }
        }
    }
};

ReportLayout::ReportLayout(Report &report)
    : d(std::make_unique<Private>(report))
{
}

// Defined here because the unique_ptr needs the complete Private type to destroy it.
ReportLayout::~ReportLayout() = default;

// Prepares the run and prints the first page header and the title. A wrong group or field throws
// before any page exists.
void ReportLayout::begin()
{
    Report &report = d->report;
    d->now = report.printDateTime.isValid() ? report.printDateTime : QDateTime::currentDateTime();
    d->out.documentName = report.documentName;
    d->out.pageSize = report.page.pageSize();
    d->out.pdfRichTextAsImage = report.pdfRichTextAsImage;
    // Fired before the pipelines are looked up, so a handler can still supply data or change the
    // criteria.
    report.fireBeforePrint();
    if (Engine::DataSet *dataSet = report.pipeline(report.masterPipeline))
        d->master = std::make_unique<DataPipeline>(report.masterPipeline, dataSet, report.criteria);
    // A missing master pipeline is no error in itself; only a component that needs one of its
    // fields makes prepare() throw.
    d->singlePass = !d->master;
    d->checkGroups();
    d->prepare();
    d->started = true;
    if (d->master) {
        d->master->first();
        if (d->master->atEnd()) {
            d->printNoData();
            d->done = true;
            return;
        }
        // Read before the first page starts, because the page header and title may show master
        // fields.
        d->current = d->master->read();
    }
    d->startPage();
    d->printBand(report.title);
}

// Lays out up to maxRecords records and returns true once the report is complete. Further calls
// then do nothing. With records left and a limit of 0 it makes no progress and returns false.
bool ReportLayout::step(int maxRecords)
{
    if (!d->started)
        begin();
    if (d->done)
        return true;
    if (d->singlePass) {
        // The single detail counts as one record for totals, so a count without a field gives 1.
        d->accumulate();
        d->printBand(d->report.detail);
    } else {
        for (int i = 0; i < maxRecords && d->current; ++i)
            d->printRecord();
        if (d->current)
            return false;
    }
    // Reached once no record is left, possibly in the same call that printed the last one. The
    // last page has no newPage() after it, so its footer is printed here.
    d->printBand(d->report.summary);
    d->endPage();
    d->done = true;
    return true;
}

RenderedReport ReportLayout::finish()
{
    // The step size does not affect the result; any positive number gives the same pages.
    while (!step(1000)) {
    }
    d->resolvePageCounts();
    d->out.recordCount = d->recordNumber;
    d->report.fireAfterPrint();
    // The pages are moved out, so a layout can be finished only once.
    return std::move(d->out);
}

int ReportLayout::recordsDone() const
{
    return d->recordNumber;
}

// 0 without a master pipeline, and also before begin(), which creates it.
int ReportLayout::recordsExpected() const
{
    return d->master ? d->master->expectedCount() : 0;
}

RenderedReport ReportLayout::run(Report &report)
{
    ReportLayout layout(report);
    layout.begin();
    return layout.finish();
}

} // namespace ReportEngine
