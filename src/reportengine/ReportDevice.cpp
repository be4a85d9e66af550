/*
 * Contains the job sequence shared by the output devices and the registry that creates devices by
 * name. ReportDevice::print calls startJob, then receivePage for each page, then endJob, with
 * openOutput and closeOutput as helpers for devices that write to a file or stream. DeviceRegistry
 * fills itself with the built-in devices when first used, and create makes a new device from the
 * matching entry. A file from openOutput appears under its own name once closeOutput has committed
 * it.
 */
#include "ReportDevice.h"

#include "ExcelDevice.h"
#include "GraphicDevice.h"
#include "HtmlDevice.h"
#include "PdfDevice.h"
#include "PrinterDevice.h"
#include "ReportError.h"
#include "RtfDevice.h"
#include "ScreenDevice.h"
#include "TextFileDevice.h"

#include <QFile>
#include <QSaveFile>

namespace ReportEngine {

// A QSaveFile still held here was not committed; destroying it discards the temporary file and
// leaves an existing target file as it was.
ReportDevice::~ReportDevice() = default;

bool ReportDevice::print(const RenderedReport &report, const DeviceTarget &target, const PageProgress &progress)
{
    // A device can be used for several jobs; messages() covers the latest one.
    m_messages.clear();
    if (!startJob(report, target))
        return false;
    // A report without pages still runs startJob and endJob and counts as success, with no
    // progress call.
    const int count = report.pageCount();
    for (int i = 0; i < count; ++i) {
        receivePage(report.pages.at(i));
        // Progress is reported after the page was sent, so three pages give 1, 2 and 3 of 3.
        // Answering false makes the result false even on the last page, and endJob still runs to
        // release what startJob opened.
        if (progress && !progress(i + 1, count)) {
            endJob();
            return false;
        }
    }
    endJob();
    return true;
}

QIODevice *ReportDevice::openOutput(const DeviceTarget &target)
{
    // A stream takes precedence over a file name. It remains the caller's: closeOutput neither
    // closes nor deletes it.
    if (target.stream) {
        if (!target.stream->isOpen() && !target.stream->open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("The output stream cannot be opened for writing"));
        return target.stream;
    }
    if (target.fileName.isEmpty())
        throw ReportError(QStringLiteral("No output file name is set"));
    // Written to a temporary file and renamed at the end, so a failed job leaves no half file.
    auto file = std::make_unique<QSaveFile>(target.fileName);
    if (!file->open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(target.fileName, file->errorString()));
    m_ownedOutput = std::move(file);
    return m_ownedOutput.get();
}

void ReportDevice::closeOutput()
{
    // With a caller's stream m_ownedOutput is null, the cast yields null and nothing is committed.
    // For a file, commit does the renaming and also reports write errors from earlier on, so its
    // result must be checked.
    if (auto *file = qobject_cast<QSaveFile *>(m_ownedOutput.get())) {
        if (!file->commit())
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(file->fileName(), file->errorString()));
    }
    m_ownedOutput.reset();
}

namespace {

// Suits devices that are built without arguments; those with a variant to choose use their own
// lambda in the table.
template<typename DeviceType>
std::function<std::unique_ptr<ReportDevice>()> factory()
{
    return [] { return std::make_unique<DeviceType>(); };
}

} // namespace

DeviceRegistry &DeviceRegistry::instance()
{
    // Built on first use, and C++ makes that step thread-safe. Later add and remove calls are not
    // locked.
    static DeviceRegistry registry;
    return registry;
}

DeviceRegistry::DeviceRegistry()
{
    const QString textFilter = QStringLiteral("Text files|*.TXT|All files|*.*");
    // Table order is the order of names(). Several entries share one class and differ in the
    // constructor argument, such as the quoted and unquoted text files.
    m_devices = {
        {"Screen", QString(), QString(), "Screen", false, factory<ScreenDevice>()},
        {"Printer", QString(), QString(), "Printer", false, factory<PrinterDevice>()},
        // A print file for printing later; Qt writes print files as PDF.
        {"PrinterFile", "prn", "Print files|*.PRN|All files|*.*", "Printer File", true,
         [] { return std::make_unique<PrinterDevice>(PrinterDevice::ToFile); }},
        {"PDFFile", "pdf", "PDF files|*.PDF|All files|*.*", "PDF File", true, factory<PdfDevice>()},
        {"ExcelFile", "xlsx", "Excel files|*.XLSX|All files|*.*", "Excel File", true, factory<ExcelDevice>()},
        {"RTFFile", "rtf", "Rich text files|*.RTF|All files|*.*", "RTF File", true, factory<RtfDevice>()},
        {"HTMLFile", "html", "HTML files|*.HTML;*.HTM|All files|*.*", "HTML File", true,
         [] { return std::make_unique<HtmlDevice>(HtmlDevice::Html); }},
        {"XHTMLFile", "xml", "XHTML files|*.XML;*.XHTML|All files|*.*", "XHTML File", true,
         [] { return std::make_unique<HtmlDevice>(HtmlDevice::Xhtml); }},
        {"TextFile", "txt", textFilter, "Text File", true,
         [] { return std::make_unique<TextFileDevice>(TextFileDevice::Quoted); }},
        {"TextFileUnquoted", "txt", textFilter, "Text File Unquoted", true,
         [] { return std::make_unique<TextFileDevice>(TextFileDevice::Unquoted); }},
        {"GraphicFile", "png", "PNG pictures|*.PNG|JPEG pictures|*.JPG;*.JPEG|All files|*.*", "Graphic File", true,
         factory<GraphicDevice>()},
    };
}

void DeviceRegistry::add(DeviceInfo info)
{
    // An entry of the same name in any case is replaced, which lets the program substitute a
    // built-in device; the replacement moves to the end of the list.
    remove(info.name);
    m_devices.append(std::move(info));
}

bool DeviceRegistry::remove(const QString &name)
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            m_devices.removeAt(i);
            return true;
        }
    }
    return false;
}

// The pointer leads into the list and is invalid after the next add or remove.
const DeviceInfo *DeviceRegistry::find(const QString &name) const
{
    for (const DeviceInfo &info : m_devices) {
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

QStringList DeviceRegistry::names() const
{
    QStringList list;
    for (const DeviceInfo &info : m_devices)
        list << info.name;
    return list;
}

std::unique_ptr<ReportDevice> DeviceRegistry::create(const QString &name) const
{
    // The entry is looked up anew and used at once, so no pointer into the list is kept.
    const DeviceInfo *info = find(name);
    if (!info)
        throw ReportError(QStringLiteral("The report device \"%1\" is not known").arg(name));
    return info->create();
}

} // namespace ReportEngine
