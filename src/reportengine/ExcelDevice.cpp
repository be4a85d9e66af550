/*
 * Turns the drawing commands of rendered pages into the cells of one worksheet through
 * libxlsxwriter. startJob scans all pages to fix the columns, receivePage sorts one page's
 * commands into rows and passes them to writeCell, and endJob closes the workbook and delivers the
 * file. The calls must come in that order, with pages in reading order, because m_row runs on from
 * page to page. Both scans have to use the same filter, wanted, since a left edge that startJob
 * did not record would be looked up as column 0.
 */
#include "ExcelDevice.h"

#include "ReportError.h"

#include "engine/FieldConversion.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace ReportEngine {

namespace {

// Rounding to tenths lets tiny layout differences share a column: 19.96 and 20.04 both give 200,
// while 20.06 gives 201.
int leftKey(const DrawCommand &command)
{
    return int(std::lround(command.rect.left() * 10.0));
}

bool isCell(const DrawCommand &command)
{
    return command.kind == DrawKind::Text || command.kind == DrawKind::RichText || command.kind == DrawKind::CheckBox;
}

bool wanted(const DrawCommand &command, int pageNumber)
{
    if (!isCell(command))
        return false;
    if (command.band == BandKind::PageFooter)
        return false;
    return command.band != BandKind::PageHeader || pageNumber == 1;
}


// Tests the stored type, so a date held as text is written as a text cell.
bool isDate(const QVariant &value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

} // namespace

// Copies the format character by character, changing only the spelling of literals, minutes and
// the am/pm mark. For example #,##0;(#,##0);Nil becomes #,##0;(#,##0);"Nil", and the date format
// hh:nn am/pm becomes hh:mm AM/PM.
QString spreadsheetNumberFormat(const QString &displayFormat, bool dateFormat)
{
    QString out;
    QChar quote;
    bool inLetters = false; // a run of literal letters in a number format, quoted for the sheet
    auto endLetters = [&] {
        if (inLetters)
            out += QLatin1Char('"');
        inLetters = false;
    };
    for (int i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat.at(i);
        // Inside quotes the characters are copied as they are, so an n in the literal of a date
        // format does not turn into m.
        if (!quote.isNull()) {
            out += c == quote ? QChar(QLatin1Char('"')) : c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A run of bare letters has to be closed before a quoted literal opens, or the two
            // sets of quotes would pair up wrongly.
            endLetters();
            quote = c;
            out += QLatin1Char('"');
            continue;
        }
        // Letters are codes in a date format and stay bare; quoting them would make the sheet
        // print them.
        if (dateFormat) {
            if (displayFormat.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("AM/PM");
                i += 4;
            } else {
                out += c.toLower() == QLatin1Char('n') ? QChar(QLatin1Char('m')) : c;
            }
            continue;
        }
        // An E is an exponent mark only when a sign follows, which lets 0.00E+00 pass through
        // unchanged.
        const bool exponent = (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < displayFormat.size()
            && (displayFormat.at(i + 1) == QLatin1Char('+') || displayFormat.at(i + 1) == QLatin1Char('-'));
        if (c.isLetter() && !exponent) {
            if (!inLetters)
                out += QLatin1Char('"');
            inLetters = true;
            out += c;
            continue;
        }
        endLetters();
        out += c;
    }
    endLetters();
    return out;
}

ExcelDevice::ExcelDevice() = default;

// After a completed job both members are empty and nothing happens here. Otherwise the order
// matters: workbook_close writes the file as well as freeing the workbook, so removing the file
// first would let it come back.
ExcelDevice::~ExcelDevice()
{
    if (m_workbook)
        workbook_close(m_workbook);
    if (!m_temporaryName.isEmpty())
        QFile::remove(m_temporaryName);
}

bool ExcelDevice::startJob(const RenderedReport &report, const DeviceTarget &target)
{
    m_target = target;
    m_row = 0;
    m_formats.clear();
    m_columnOf.clear();
    m_columnWidth.clear();
    // Columns come from the left edges of every page, so they are known before the first row.
    for (const RenderedPage &page : report.pages) {
        for (const DrawCommand &command : page.commands) {
            if (!wanted(command, page.number))
                continue;
            // The 0 only reserves the key; the column number is given once every edge is known.
            m_columnOf.insert(leftKey(command), 0);
            double &width = m_columnWidth[leftKey(command)];
            width = std::max(width, command.rect.width());
        }
    }
    // QMap iterates in key order, so columns run from left to right: edges 200, 850 and 1200
    // become columns 0, 1 and 2.
    int column = 0;
    for (auto it = m_columnOf.begin(); it != m_columnOf.end(); ++it)
        it.value() = column++;

    // The library writes to a file name; the file goes to a private temporary name first so that
    // a failed job leaves nothing behind.
    if (!target.stream && target.fileName.isEmpty())
        throw ReportError(QStringLiteral("No output file name is set"));
    m_fileName = target.fileName;
    // For a file target the temporary file sits in the target's own folder, so the rename in
    // endJob does not have to cross volumes.
    const QString folder = target.stream ? QDir::tempPath() : QFileInfo(target.fileName).absolutePath();
    m_temporaryName = QDir(folder).filePath(QStringLiteral(".report-%1.xlsx").arg(QUuid::createUuid().toString(QUuid::Id128)));
    m_workbook = workbook_new(QFile::encodeName(m_temporaryName).constData());
    if (!m_workbook)
        throw ReportError(QStringLiteral("The spreadsheet \"%1\" cannot be created").arg(target.fileName));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    // The widest text of a column sets its width, with 4 as the floor: 38 mm gives 20, while 5 mm
    // would give about 2.6 and is raised to 4.
    for (auto it = m_columnOf.cbegin(); it != m_columnOf.cend(); ++it)
        worksheet_set_column(m_sheet, lxw_col_t(it.value()), lxw_col_t(it.value()), std::max(4.0, m_columnWidth.value(it.key()) / 1.9), nullptr);
    return true;
}

// Returns one shared format for all cells that look alike. The workbook owns the formats, so the
// cached pointers are valid only until workbook_close, and startJob empties the cache for the next
// workbook.
lxw_format *ExcelDevice::formatFor(const DrawCommand &command)
{
    QString numberFormat;
    if (Engine::FieldConversion::isNumber(command.value) || isDate(command.value)) {
        numberFormat = spreadsheetNumberFormat(command.displayFormat, isDate(command.value));
        if (numberFormat.isEmpty() && isDate(command.value))
            numberFormat = command.value.metaType().id() == QMetaType::QDate ? QStringLiteral("dd/mm/yyyy")
                                                                             : QStringLiteral("dd/mm/yyyy hh:mm");
    }
    // Every property set on the format below must be part of this key; otherwise cells that differ
    // in it would share the first one's format.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(numberFormat).arg(command.font.bold).arg(command.font.italic).arg(int(command.alignment));
    auto it = m_formats.find(key);
    if (it != m_formats.end())
        return it->second;
    lxw_format *format = workbook_add_format(m_workbook);
    if (!numberFormat.isEmpty())
        format_set_num_format(format, numberFormat.toUtf8().constData());
    if (command.font.bold)
        format_set_bold(format);
    if (command.font.italic)
        format_set_italic(format);
    if (command.alignment == TextAlignment::Right)
        format_set_align(format, LXW_ALIGN_RIGHT);
    else if (command.alignment == TextAlignment::Centre)
        format_set_align(format, LXW_ALIGN_CENTER);
    m_formats.emplace(key, format);
    return format;
}

void ExcelDevice::writeCell(int row, int column, const DrawCommand &command)
{
    if (command.text.isEmpty() && command.kind != DrawKind::CheckBox)
        return; // blank when zero, or nothing to show
    lxw_format *format = formatFor(command);
    const lxw_row_t r = lxw_row_t(row);
    const lxw_col_t c = lxw_col_t(column);
    if (command.kind == DrawKind::CheckBox) {
        worksheet_write_boolean(m_sheet, r, c, command.checked, format);
    } else if (Engine::FieldConversion::isNumber(command.value)) {
        // The value goes in rather than the display text, so the sheet can calculate with it at
        // full precision and the format does the rounding.
        worksheet_write_number(m_sheet, r, c, command.value.toDouble(), format);
    } else if (isDate(command.value)) {
        // libxlsxwriter takes this date as day zero, so a time alone is stored as a fraction of a
        // day: 06:00 becomes 0.25.
        const QDateTime when = command.value.metaType().id() == QMetaType::QTime
            ? QDateTime(QDate(1899, 12, 31), command.value.toTime(), Qt::UTC)
            : command.value.toDateTime();
        lxw_datetime datetime{when.date().year(), when.date().month(), when.date().day(),
                              when.time().hour(), when.time().minute(), double(when.time().second())};
        worksheet_write_datetime(m_sheet, r, c, &datetime, format);
    } else {
        worksheet_write_string(m_sheet, r, c, command.text.toUtf8().constData(), format);
    }
}

void ExcelDevice::receivePage(const RenderedPage &page)
{
    QList<const DrawCommand *> cells;
    for (const DrawCommand &command : page.commands) {
        if (wanted(command, page.number))
            cells << &command;
    }
    std::stable_sort(cells.begin(), cells.end(), [](const DrawCommand *a, const DrawCommand *b) {
        if (std::fabs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    double rowTop = -1.0;
    bool any = false;
    for (const DrawCommand *cell : cells) {
        if (any && std::fabs(cell->rect.top() - rowTop) > 0.5)
            ++m_row;
        // The row keeps the top of its first cell, so a series of small offsets cannot stretch it
        // beyond the tolerance.
        if (!any || std::fabs(cell->rect.top() - rowTop) > 0.5)
            rowTop = cell->rect.top();
        any = true;
        writeCell(m_row, m_columnOf.value(leftKey(*cell)), *cell);
    }
    // Steps past the last row used; a page without cells leaves no gap.
    if (any)
        ++m_row;
}

void ExcelDevice::endJob()
{
    const lxw_error error = workbook_close(m_workbook);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before the
    // throw to keep the destructor from closing it again.
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("The spreadsheet \"%1\" cannot be written: %2")
                              .arg(m_fileName, QString::fromUtf8(lxw_strerror(error))));
    if (m_target.stream) {
        QFile file(m_temporaryName);
        if (!file.open(QIODevice::ReadOnly))
            throw ReportError(QStringLiteral("The spreadsheet cannot be read back: %1").arg(file.errorString()));
        QIODevice *out = openOutput(m_target);
        out->write(file.readAll());
        file.close();
        closeOutput();
    } else {
        // QFile::rename does not overwrite, so an existing file has to go first.
        QFile::remove(m_fileName);
        if (!QFile::rename(m_temporaryName, m_fileName))
            throw ReportError(QStringLiteral("The spreadsheet \"%1\" cannot be written").arg(m_fileName));
    }
    QFile::remove(m_temporaryName);
    // Until this point the name stays set, so that after a throw above the destructor still
    // removes the temporary file.
    m_temporaryName.clear();
}

} // namespace ReportEngine
