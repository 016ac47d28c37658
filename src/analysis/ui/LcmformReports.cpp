// The report menu of the leakage current window.
#include "analysis/ArresterChooser.h"
#include "analysis/LeakageSession.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Fleetform.h"
#include "analysis/ui/Lcmform.h"

#include "widgets/WindowFrame.h"
#include "widgets/AppContext.h"
#include "base/Prompter.h"
#include "base/UserPaths.h"
#include "evaluation/PPeriodException.h"
#include "reports/ui/ReportCommands.h"

#include <QComboBox>

namespace varnek::analysis {

// Returns false when a session is open and a phase is chosen. Otherwise it asks for confirmation
// with a single Ok button, clears the location and phase lists, focuses the station list and
// returns true, so the caller stops.
bool TFormVUD::arresterMissingForPrint() {
    if (session_->isOpen() && !chooser_->phase().isEmpty()) return false;
    frame_->prompter()->ask(Prompter::Kind::Confirmation, QStringLiteral("An arrester must be chosen"), {Prompter::Button::Ok});
    panel->showLists(*chooser_, chooser_->clearLocationAndPhase());
    // Entering the station list reloads it.
    panel->ComboBox1->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFormVUD::printReport(bool preview) {
    if (arresterMissingForPrint()) return;
    frame_->guarded([this, preview] {
        // The input is built for the window's current mode and its current resistive row; the last
        // argument is false here, while the mail path passes true.
        const auto input = session_->reportInput(mode(), currentRow(LeakageMode::Resistive), false);
        if (preview)
            reports::previewTableReport(this, input, SaveLocations(context_.settings));
        else
            reports::printTableReport(this, input);
    });
}

void TFormVUD::Preview1Click() { printReport(true); }
void TFormVUD::Print1Click() { printReport(false); }

void TFormVUD::SaveReport1Click() {
    // Unlike preview and print, saving with no arrester chosen returns silently, without a prompt.
    if (!session_->isOpen() || chooser_->phase().isEmpty()) return;
    frame_->guarded([this] {
        const auto input = session_->reportInput(mode(), currentRow(LeakageMode::Resistive), false);
        reports::saveLeakageReport(this, input, *frame_->prompter(), SaveLocations(context_.settings));
    });
}

void TFormVUD::MailReport1Click() {
    // Mailing works only in resistive mode, with an arrester chosen and at least one resistive
    // row.
    if (mode() != LeakageMode::Resistive || !session_->isOpen() || chooser_->phase().isEmpty() ||
        session_->rowCount(LeakageMode::Resistive) == 0)
        return;
    frame_->guarded([this] {
        const auto input = session_->reportInput(LeakageMode::Resistive, currentRow(LeakageMode::Resistive), true);
        const auto files = reports::mailLeakageReport(input, workDirectory(context_.paths), *frame_->prompter());
        // The mail is opened only when mailLeakageReport returned files and an openMail handler is
        // set.
        if (files && openMail) openMail(this, files->report);
    });
}

void TFormVUD::FleetHealth1Click() { TFormFleet::openModal(context_, this, openMail); }

}  // namespace varnek::analysis
