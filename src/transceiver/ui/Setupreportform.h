#pragma once

#include "db/Records.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>

#include <vector>

class QPagedPaintDevice;

namespace varnek::setup {

// The page of the printed setup list: A4 portrait with 10 mm margins.
QPageLayout setupReportPageLayout();

// Draws the printed setup list, "Transceiver measurement list", on `device` (a printer, a PDF
// writer or the preview), whose page layout the caller has set to setupReportPageLayout(): a
// page header with the title and the page number, one block per row with its fields and the
// "ERR" and "OK" boxes to tick in the field, and the logo in the page footer.
void renderSetupReport(QPagedPaintDevice* device, const std::vector<db::ArresterRecord>& rows);

// The print preview of the setup list, from which the user prints it or saves it as PDF.
class TFormSetupReport : public QPrintPreviewDialog {
    Q_OBJECT
public:
    TFormSetupReport(std::vector<db::ArresterRecord> rows, QWidget* owner);

    const std::vector<db::ArresterRecord>& rows() const { return rows_; }

private:
    std::vector<db::ArresterRecord> rows_;
};

}  // namespace varnek::setup
