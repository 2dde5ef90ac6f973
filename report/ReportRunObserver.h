#pragma once
// What a report run tells the one who started it, and asks of them: the run
// starts and ends, the page in work, whether to stop between two pages, and
// the messages of the run. The progress box is the program's; a test records.
#include <QString>

namespace velmora {

class ReportRunObserver {
public:
    virtual ~ReportRunObserver() = default;
    virtual void started() {}
    virtual void finished() {}
    // A page built or printed: `page` of `total` (the pages of the run).
    virtual void progress(int page, int total) = 0;
    // Asked after every page; true ends the run there.
    virtual bool stopRequested() = 0;
    virtual void prompt(const QString &message) = 0;
};

} // namespace velmora
