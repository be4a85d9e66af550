#pragma once

#include "RenderedPage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include <QIODevice>

namespace ReportEngine {

// Where a device writes: a file, or an open stream (rich text into memory, for instance).
struct DeviceTarget
{
    QString fileName;
    QIODevice *stream = nullptr;
    bool showPrintDialog = false; // printer only
    QString printerName;          // printer only; empty or "Default": the system's default
};

// Told of each page sent; answering false cancels the job.
using PageProgress = std::function<bool(int pagesDone, int pageCount)>;

// An output device: takes the cached pages of a run, one at a time, between the start and the end
// of a job. Failures throw ReportError naming the file; warnings that did not stop the job (a
// value changed so that columns stay in place, say) are kept in messages().
class ReportDevice
{
public:
    virtual ~ReportDevice();

    // Sends every page; false when the progress callback or the print dialog cancelled.
    bool print(const RenderedReport &report, const DeviceTarget &target, const PageProgress &progress = {});
    const QStringList &messages() const { return m_messages; }
    // Whether the device may run outside the window's thread.
    virtual bool canRunInBackground() const { return true; }

protected:
    // Returns false to cancel before the first page (a cancelled print dialog).
    virtual bool startJob(const RenderedReport &report, const DeviceTarget &target) = 0;
    virtual void receivePage(const RenderedPage &page) = 0;
    virtual void endJob() = 0;

    void addMessage(const QString &message) { m_messages << message; }
    // Opens the target for writing (the stream as given, or the file); throws ReportError.
    QIODevice *openOutput(const DeviceTarget &target);
    void closeOutput();

private:
    QStringList m_messages;
    std::unique_ptr<QIODevice> m_ownedOutput;
};

// A device type as templates and callers name it.
struct DeviceInfo
{
    QString name;             // "PDFFile", "TextFileUnquoted", ...
    QString defaultExtension; // without the dot
    QString extensionFilter;  // "Text files|*.TXT|All files|*.*"
    QString description;
    bool writesFile = true;
    std::function<std::unique_ptr<ReportDevice>()> create;
};

// The devices the engine knows, by name (any case). The engine registers its own on first use;
// the program may add others.
class DeviceRegistry
{
public:
    static DeviceRegistry &instance();

    void add(DeviceInfo info);
    bool remove(const QString &name);
    const DeviceInfo *find(const QString &name) const;
    QStringList names() const;
    // Throws ReportError for an unknown name.
    std::unique_ptr<ReportDevice> create(const QString &name) const;

private:
    DeviceRegistry();
    QList<DeviceInfo> m_devices;
};

} // namespace ReportEngine
