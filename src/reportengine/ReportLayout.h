#pragma once

#include "RenderedPage.h"

#include <memory>

namespace ReportEngine {

class Report;

// Lays a report out into pages. The first pass reads the master pipeline once, forward, with a
// look-ahead of one record for the group breaks, computing totals as it goes and caching the
// pages; the second pass fills the texts that need the page count ("Page 3 of 7").
// The pass can run in steps so that a caller can keep its window alive and show progress.
class ReportLayout
{
public:
    explicit ReportLayout(Report &report);
    ~ReportLayout();

    // Checks the template against the pipelines, runs the before-print event and starts the
    // first page. Throws ReportError naming what does not fit.
    void begin();
    // Lays out up to maxRecords more records; true when the last record and the summary are done.
    bool step(int maxRecords);
    // The second pass and the after-print event.
    RenderedReport finish();

    int recordsDone() const;
    int recordsExpected() const; // an estimate before the criteria, 0 when unknown

    // begin, step until done, finish.
    static RenderedReport run(Report &report);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ReportEngine
