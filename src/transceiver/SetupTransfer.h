#pragma once

// The setup dialogue: the PC hands the transceiver its list of sensors to visit.
//
//   PC -> transceiver   STX 'R' ETX                  start of a setup transfer (short command)
//   transceiver -> PC   '*' 'q' '!'                  still busy: the progress bar moves, wait on
//   transceiver -> PC   '*' 'r' '!'                  ready for entries
//   PC -> transceiver   STX 'A' escaped-body ETX     one entry, 38-byte body (SetupEntry.h)
//   transceiver -> PC   '*' 'p' '!'                  entry accepted, next one
//
// The replies are marked replies: they may also start with STX or end with ETX, carry no
// checksum, and their letter is byte 1. Letters not expected at that point are ignored. Every
// reply is waited for at most as long as the link waits for a marked reply (10 s), and at most
// kMaxOtherReplies replies of other letters (busy ones included) are taken while one letter is
// awaited: a peer that never stops sending them is not a transceiver that will get ready.
//
// The entry position lives in SetupTransferState: an entry the transceiver did not acknowledge
// is the first one sent by the next transfer.

#include "base/Prompter.h"
#include "transceiver/SetupProgress.h"
#include "transceiver/SetupTransferState.h"

#include <QStringList>

#include <functional>

namespace varnek {
class USB_ftdi;
}

namespace varnek::setup {

enum class SendResult {
    Completed,      // every entry acknowledged; the position is back at 0
    EmptyList,      // nothing to send
    NotConfirmed,   // the user did not answer Yes
    NoTransceiver,  // a frame could not be written or a reply did not come; the link is closed
};

class SetupTransfer {
public:
    static constexpr int kMaxOtherReplies = 1000;

    SetupTransfer(USB_ftdi& link, Prompter& prompter, SetupTransferState& state, SetupProgress& progress);

    // After the transceiver accepted the entry at `index` of the list.
    std::function<void(int index, const QString& entryText)> acknowledged;
    // When the user asks for the printed list at the end of a transfer.
    std::function<void(const QStringList& entryTexts)> printReport;

    // "Send list to transceiver": refuses an empty list, asks, then runs the transfer.
    SendResult send(const QStringList& entryTexts);
    // The transfer itself, without the question.
    SendResult transfer(const QStringList& entryTexts);

private:
    // `reason`, when there is one, goes on a line below the message.
    SendResult giveUp(bool warnFirst, const QString& reason = {});
    // Reads marked replies until one carries `letter`; a busy reply moves the bar when
    // `stepOnBusy`. False when the transceiver fell silent or sent too many other replies; the
    // reason is then in `reason` for the second case.
    bool awaitReply(char letter, bool stepOnBusy, QString& reason);

    USB_ftdi& link_;
    Prompter& prompter_;
    SetupTransferState& state_;
    SetupProgress& progress_;
};

}  // namespace varnek::setup
