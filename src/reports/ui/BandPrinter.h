#pragma once

#include <functional>

namespace varnek::reports {

class ReportPainter;

// The band structure the printed reports share: a page header and a page footer on every page
// (the first and the last included) and as many detail bands between them as fit; a report
// without details still prints one page.
struct Bands {
    double headerHeight = 0;
    double detailHeight = 0;
    double footerHeight = 0;
    int details = 0;
    std::function<void(int page)> header;
    std::function<void(int index)> detail;
    std::function<void()> footer;
};

// Prints the bands with `painter`, which the callbacks draw with.
void printBands(ReportPainter& painter, const Bands& bands);

}  // namespace varnek::reports
