/*
 * Runs the setup dialogue over the link: after the user confirms, it sends 'R', waits for 'r'
 * while stepping the bar on busy replies, then sends each entry from the kept position as an 'A'
 * message and waits for its 'p'. The shared state advances after each acknowledgment, so a
 * transfer that broke off resumes at the unacknowledged entry. A failed write or missing reply
 * ends in giveUp, which warns and closes the link; completion asks about printing, resets position
 * and bar, and closes the link.
 */
#include "transceiver/SetupTransfer.h"

#include "transceiver/Frames.h"
#include "transceiver/SetupEntry.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/UsbFtdi.h"

#include <array>

namespace varnek::setup {

using Button = Prompter::Button;
using Kind = Prompter::Kind;

SetupTransfer::SetupTransfer(USB_ftdi& link, Prompter& prompter, SetupTransferState& state,
                             SetupProgress& progress)
    : link_(link), prompter_(prompter), state_(state), progress_(progress) {}

SendResult SetupTransfer::send(const QStringList& entryTexts) {
    if (entryTexts.isEmpty()) {
        prompter_.inform(kNoArresters);
        return SendResult::EmptyList;
    }
    const Button answer =
        prompter_.ask(Kind::Information, kTransferQuestion, {Button::Yes, Button::No, Button::Cancel});
    if (answer != Button::Yes) return SendResult::NotConfirmed;
    return transfer(entryTexts);
}

SendResult SetupTransfer::giveUp(bool warnFirst, const QString& reason) {
    const QString text = reason.isEmpty() ? kNoTransceiver : kNoTransceiver + QLatin1Char('\n') + reason;
    // warnFirst decides whether the warning appears before or after the link is closed.
    if (warnFirst) prompter_.warn(text);
    link_.Close();
    if (!warnFirst) prompter_.warn(text);
    return SendResult::NoTransceiver;
}

bool SetupTransfer::awaitReply(char letter, bool stepOnBusy, QString& reason) {
    std::array<std::uint8_t, 256> reply{};
    // Every reply read counts, short ones included, so at most 1001 reads happen before giving up.
    for (int others = 0;; ++others) {
        if (others > kMaxOtherReplies) {
            reason = QStringLiteral("The transceiver sent more than %1 other replies instead of '%2'.")
                         .arg(kMaxOtherReplies)
                         .arg(QLatin1Char(letter));
            return false;
        }
        const FrameRead read = link_.ReadMarkedReply(reply);
        // A failed read returns false without setting reason; giveUp then shows the plain message.
        if (read.result != LinkResult::LinkOk) return false;
        if (read.count < 2) continue;
        if (reply[1] == static_cast<std::uint8_t>(letter)) return true;
        if (stepOnBusy && reply[1] == 'q') progress_.stepIt();
    }
}

SendResult SetupTransfer::transfer(const QStringList& entries) {
    const int count = static_cast<int>(entries.size());
    // Entries removed since a transfer broke off can leave the kept position at or past the end
    // of the list; the list is then a different one, and is sent from its start.
    if (state_.entryPosition() < 0 || state_.entryPosition() >= count) state_.setEntryPosition(0);

    // Whether the adapter opened shows in the first write.
    link_.Open();
    if (link_.Write(shortCommand('R')) != LinkResult::LinkOk) return giveUp(false);
    QString reason;
    if (!awaitReply('r', true, reason)) return giveUp(true, reason);

    for (;;) {
        progress_.stepIt();
        const int position = state_.entryPosition();
        // Reached once every entry from the kept position is acknowledged; a list of 3 resumed at
        // 2 sends only entry 2.
        if (position >= count) {
            progress_.setPosition(SetupProgress::kMaximum - 2);
            const Button answer =
                prompter_.ask(Kind::Information, kPrintQuestion, {Button::Yes, Button::No, Button::Cancel});
            if (answer == Button::Yes && printReport) printReport(entries);
            progress_.setPosition(SetupProgress::kMinimum);
            state_.setEntryPosition(0);
            link_.Close();
            return SendResult::Completed;
        }
        // The list holds only texts built by setupEntryText, which always give a body.
        const std::optional<Bytes> body = setupEntryBody(entries.at(position));
        // A text that yields no body is handled like a failed write.
        if (!body || link_.Write(escapedMessage('A', *body)) != LinkResult::LinkOk) return giveUp(false);
        if (!awaitReply('p', false, reason)) return giveUp(true, reason);
        // Advanced only after 'p', so an entry whose reply never came is sent first next time.
        state_.setEntryPosition(position + 1);
        if (acknowledged) acknowledged(position, entries.at(position));
    }
}

}  // namespace varnek::setup
