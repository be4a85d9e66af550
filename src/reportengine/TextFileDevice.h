#pragma once

#include "ReportDevice.h"

namespace ReportEngine {

// Comma-separated text of the commands marked to be saved, one line per printed band, ordered by
// line and then save order.
//  - Quoted ("TextFile"): every value in double quotes, inner quotes doubled, each line ended
//    by CR LF.
//  - Unquoted ("TextFileUnquoted", for payroll batches whose readers expect no quotes): values
//    as they are, lines separated by CR LF with none after the last. So that a value never
//    shifts the columns, a comma (or a line break) inside a value is left out of the file and
//    the change is reported in messages().
// A line without saved text is not written.
class TextFileDevice : public ReportDevice
{
public:
    enum Quoting { Quoted, Unquoted };
    explicit TextFileDevice(Quoting quoting);

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    QString field(const QString &value, int line, int column);

    Quoting m_quoting;
    QIODevice *m_out = nullptr;
    bool m_firstLine = true;
    int m_lineNumber = 0;
};

} // namespace ReportEngine
