#pragma once

#include <QString>

namespace varnek::setup {

// What the setup window says. The windows, the command line and the tests share these texts.
inline const QString kWindowCaption = QStringLiteral("VARNEK-II Setup");
inline const QString kNoStation = QStringLiteral("A Station must be chosen");
inline const QString kNoPosition = QStringLiteral("A Position must be chosen");
inline const QString kNoPhase = QStringLiteral("A Phase must be chosen");
inline const QString kListFull = QStringLiteral("Maximum arresters reached (30)");
inline const QString kNoArresters = QStringLiteral("No Arresters chosen");
inline const QString kTransferQuestion = QStringLiteral("Do you want to transfer selected arresters to transceiver?");
inline const QString kPrintQuestion = QStringLiteral("Do you want to print a report of selected arresters?");
inline const QString kNoTransceiver = QStringLiteral("No VARNEK-II transceiver present");
inline const QString kReportTitle = QStringLiteral("Transceiver measurement list");

// An arrester whose fields do not fit the entry's fixed columns is refused with this text;
// %1 is its station identification, %2 its serial number, %3 the reason.
inline const QString kEntryRefused = QStringLiteral("Arrester %1 (serial number %2) cannot be sent to the transceiver: %3.");

constexpr int kHelpContext = 6;
constexpr int kMaxEntries = 30;

}  // namespace varnek::setup
