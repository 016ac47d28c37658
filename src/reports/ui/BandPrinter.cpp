/*
 * Lays out band-structured pages. Each page draws its header at the top and its footer at
 * `footerTop`, then fills fixed-height detail slots below the header. Before each callback the
 * painter's band top is set, so callbacks draw in millimetres relative to their band.
 */
#include "reports/ui/BandPrinter.h"

#include "reports/ui/ReportPainter.h"

#include <algorithm>

namespace varnek::reports {

void printBands(ReportPainter& painter, const Bands& bands) {
    // The footer is measured up from the bottom of the printable height.
    const double footerTop = painter.heightMm() - bands.footerHeight;
    // Detail slots per page, at least 1. Example: `footerTop` 258.8, header 119.3 and detail 10
    // give 13. The 1e-6 keeps an exact fit from being lost to rounding, and the 0.1 floor avoids
    // dividing by zero.
    const int perPage = std::max(
        1, static_cast<int>((footerTop - bands.headerHeight + 1e-6) / std::max(bands.detailHeight, 0.1)));
    int page = 0;
    const auto startPage = [&] {
        // Only from the second page on, so the device's first page is used.
        if (page > 0) painter.newPage();
        ++page;
        painter.setBandTop(0);
        if (bands.header) bands.header(page);
        painter.setBandTop(footerTop);
        // The footer is drawn when the page starts, before any detail.
        if (bands.footer) bands.footer();
    };
    startPage();
    for (int i = 0; i < bands.details; ++i) {
        const int slot = i % perPage;
        // Detail index `perPage` opens page 2, index 2*`perPage` opens page 3, and so on.
        if (i > 0 && slot == 0) startPage();
        painter.setBandTop(bands.headerHeight + slot * bands.detailHeight);
        if (bands.detail) bands.detail(i);
    }
}

}  // namespace varnek::reports
