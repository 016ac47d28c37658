/*
 * Shows one arrester's record and, when one is given, one stored leakage measurement in a
 * fixed-size dialog whose fields cannot be edited. The constructor builds the widgets, fills in
 * the arrester fields and the stored results, and then analyses the measurement's oscillogram into
 * the two waveform charts and their harmonic fields. A PPeriodException from that analysis is kept
 * in analysisError_, and openModal shows it as an error before returning the window. Without a
 * measurement, only the arrester fields are filled. Both report actions first save pictures of the
 * two channel panels into the work directory, then preview or print the measurement report built
 * from the arrester, the measurement and that directory.
 */
#include "analysis/ui/Viewdataform.h"

#include "analysis/OscillogramData.h"
#include "analysis/ui/WaveformChart.h"
#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "base/UserPaths.h"
#include "db/DbError.h"
#include "evaluation/PPeriodException.h"
#include "reports/ReportFormat.h"
#include "reports/ui/ReportCommands.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace varnek::analysis {

namespace {

constexpr int kWindowHelp = 17;
// kTopHelp is used for the top panel and its fields, and kReportHelp for the report actions.
constexpr int kTopHelp = 12;
constexpr int kReportHelp = 171;

// The panels that reach the right edge are 3 pixels wider than described, so that the units at
// their right end ("µApeak") keep clear of their border; the client area is wider by that and by
// a right margin as wide as the left one, so that those panels keep their border inside the
// window's frame.
constexpr int kWidePanel = 592 + 3;
// The panels at x 3 that are kWidePanel wide end at 598, so the client's 601 pixels leave the same
// 3-pixel margin on the right.
constexpr int kClientWidth = 595 + 3 + 3;

// A label placed as designed; when `room` is given and the caption is wider, it wraps onto a
// second line in front of the field that follows it, in the window's type like every other label,
// centred on the line it was designed for.
QLabel* label(QWidget* parent, const QString& text, int x, int y, const QString& hint = {}, int room = 0) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    if (room > 0 && l->width() > room) {
        // The middle is taken from the one-line height before wrapping, so the wrapped label can
        // be centred on it. For example, a one-line height of 16 at y 40 gives a middle of 48; a
        // two-line height of 32 then moves the label's top to 32.
        const int lineMiddle = y + l->height() / 2;
        l->setWordWrap(true);
        l->setFixedWidth(room);
        l->setFixedHeight(l->heightForWidth(room));
        l->move(x, lineMiddle - l->height() / 2);
    }
    if (!hint.isEmpty()) l->setToolTip(hint);
    return l;
}

// Every field of the window is read-only and skipped by the Tab key.
QLineEdit* field(QWidget* parent, const QString& name, int x, int y, int width, const QString& hint = {}) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Each field is 21 pixels high.
    e->setGeometry(x, y, width, 21);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty()) e->setToolTip(hint);
    return e;
}

QFrame* panel(QWidget* parent, const QString& name, const QRect& geometry, int help) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setGeometry(geometry);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    // A help value of 0 sets no help context; buildChannel passes 0 for the channel panels.
    if (help > 0) setHelpContext(p, help);
    return p;
}

}  // namespace

TFormViewData::TFormViewData(const AppContext& context, QWidget* owner, const db::ArresterRecord& arrester,
                             std::optional<db::LCDataRecord> measurement)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      arrester_(arrester),
      measurement_(std::move(measurement)) {
    setObjectName(QStringLiteral("FormViewData"));
    setWindowTitle(QStringLiteral("VARNEK-II Leakage current display"));
    setHelpContext(this, kWindowHelp);
    buildWindow();
    showArrester();
    showStoredResults();
    // Only PPeriodException is caught; any other exception thrown by the analysis leaves the
    // constructor.
    try {
        showWaveforms();
    } catch (const PPeriodException& e) {
        analysisError_ = QString::fromStdString(e.what());
    }
    // Installed after every widget exists.
    installF1Help(this, context_);
}

TFormViewData::~TFormViewData() = default;

void TFormViewData::openModal(const AppContext& context, QWidget* owner, const db::ArresterRecord& arrester,
                              std::optional<db::LCDataRecord> measurement) {
    varnek::openModal(context, owner, [&] {
        auto window = std::make_unique<TFormViewData>(context, owner, arrester, std::move(measurement));
        // The error is shown before the window is handed back to openModal.
        if (!window->analysisError().isEmpty()) window->frame_->prompter()->error(window->analysisError());
        return window;
    });
}

void TFormViewData::buildWindow() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* reportMenu = menuBar->addMenu(QStringLiteral("Report"));
    reportMenu->setObjectName(QStringLiteral("Report1"));
    Print1 = reportMenu->addAction(QStringLiteral("Print"));
    Print1->setObjectName(QStringLiteral("Print1"));
    Preview1 = reportMenu->addAction(QStringLiteral("Preview"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    for (QAction* a : {Print1, Preview1}) a->setProperty("helpContext", kReportHelp);
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    connect(Preview1, &QAction::triggered, this, [this] { Preview1Click(); });

    // The bar's height is measured after the Report menu has been added, and the client is placed
    // directly below it.
    const int top = menuBar->sizeHint().height();
    auto* client = new QWidget(this);
    client->setGeometry(0, top, kClientWidth, 596);
    setFixedSize(kClientWidth, 596 + top);

    buildTop(client);
    // The note panel covers y 144 to 209, between the top panel ending at 138 and the channel
    // panels starting at 214.
    pnlNote = panel(client, QStringLiteral("pnlNote"), QRect(3, 144, kWidePanel, 65), kWindowHelp);
    label(pnlNote, QStringLiteral("Note for selected arrester"), 8, 8);
    edtNote = field(pnlNote, QStringLiteral("edtNote"), 8, 22, 345, QStringLiteral("Measurement note"));

    // The channel panels are 295 wide at x 3 and x 300, so they end at 298 and 595.
    pnlTotal = buildChannel(client, 3, QStringLiteral("Total leakage current"), 65, 153, QStringLiteral("mApeak"),
                            chartTotal, edtTotal1st, edtTotal3rd);
    pnlTotal->setObjectName(QStringLiteral("pnlTotal"));
    pnlProbe = buildChannel(client, 300, QStringLiteral("Field probe current"), 108, 154, QStringLiteral("µApeak"),
                            chartProbe, edtProbe1st, edtProbe3rd);
    pnlProbe->setObjectName(QStringLiteral("pnlProbe"));
    buildBottom(client);
}

void TFormViewData::buildTop(QWidget* client) {
    pnlTop = panel(client, QStringLiteral("pnlTop"), QRect(1, 8, kWidePanel, 130), kTopHelp);
    const QString search = QStringLiteral("Search sensor by location");
    label(pnlTop, QStringLiteral("Station name"), 8, 24, search);
    label(pnlTop, QStringLiteral("Location"), 152, 24, search);
    label(pnlTop, QStringLiteral("Phase"), 296, 24, search);
    edtStation = field(pnlTop, QStringLiteral("edtStation"), 8, 40, 137);
    edtLocation = field(pnlTop, QStringLiteral("edtLocation"), 152, 40, 137);
    edtPhase = field(pnlTop, QStringLiteral("edtPhase"), 296, 40, 137);
    label(pnlTop, QStringLiteral("Type"), 8, 64);
    label(pnlTop, QStringLiteral("Arrester identification"), 152, 64);
    label(pnlTop, QStringLiteral("Surge arrester serial No."), 296, 64);
    edtType = field(pnlTop, QStringLiteral("edtType"), 8, 80, 137, QStringLiteral("Type of arrester"));
    edtIdentification = field(pnlTop, QStringLiteral("edtIdentification"), 152, 80, 137,
                              QStringLiteral("Arrester identification selected by program from given station, "
                                             "location and phase"));
    edtArresterSerial =
        field(pnlTop, QStringLiteral("edtArresterSerial"), 296, 80, 137, QStringLiteral("Serial number for arrester"));
    for (QLineEdit* e : pnlTop->findChildren<QLineEdit*>()) setHelpContext(e, kTopHelp);
    auto* logo = new QLabel(pnlTop);
    logo->setGeometry(488, 0, 104, 63);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(100, 60));
}

QFrame* TFormViewData::buildChannel(QWidget* client, int x, const QString& caption, int captionX, int chartHeight,
                                    const QString& unit, WaveformChart*& chart, QLineEdit*& first, QLineEdit*& third) {
    // Channel panels span y 214 to 441, just above the bottom panel at 446; only the caller names
    // them.
    QFrame* p = panel(client, {}, QRect(x, 214, 295, 227), 0);
    label(p, caption, captionX, 8);
    chart = new WaveformChart(p);
    chart->setGeometry(3, 24, 289, chartHeight);
    label(p, QStringLiteral("1st"), 12, 188);
    // The harmonic fields have no object name; callers reach them through the `first` and `third`
    // references.
    first = field(p, {}, 32, 184, 65, QStringLiteral("Fundamental frequency component"));
    label(p, unit, 102, 188);
    label(p, QStringLiteral("3rd"), 162, 188);
    third = field(p, {}, 184, 184, 65, QStringLiteral("3rd order harmonic component"));
    label(p, QStringLiteral("%"), 254, 188);
    return p;
}

void TFormViewData::buildBottom(QWidget* client) {
    pnlBottom = panel(client, QStringLiteral("pnlBottom"), QRect(3, 446, kWidePanel, 147), kWindowHelp);
    QWidget* p = pnlBottom;
    // The room of 168 keeps left captions before their fields at x 184, and 172 keeps right
    // captions before x 480.
    label(p, QStringLiteral("Rated voltage (Ur)"), 12, 8, {}, 168);
    edtRated = field(p, QStringLiteral("edtRated"), 184, 4, 65, QStringLiteral("From arrester given data"));
    label(p, QStringLiteral("kVrms"), 251, 8);
    label(p, QStringLiteral("Operating voltage"), 12, 40, QStringLiteral("Operating voltage phase to phase"), 168);
    edtOperating = field(p, QStringLiteral("edtOperating"), 184, 36, 65,
                         QStringLiteral("Actual operating voltage between arrester terminals, phase to phase or phase "
                                        "to ground"));
    label(p, QStringLiteral("kVrms"), 251, 40);
    label(p, QStringLiteral("Ambient temperature"), 12, 72, {}, 168);
    edtTemperature =
        field(p, QStringLiteral("edtTemperature"), 184, 68, 65, QStringLiteral("Temperature measured via sensor"));
    label(p, QStringLiteral("°C"), 251, 72);

    label(p, QStringLiteral("Resistive Current"), 304, 8,
          QStringLiteral("Measured resistive current without compensation of temperature or rated voltage"), 172);
    edtResistive = field(p, QStringLiteral("edtResistive"), 480, 4, 65, QStringLiteral("Resistive current - measured"));
    label(p, QStringLiteral("µApeak"), 547, 8);
    const QString converted = QStringLiteral("Converted to standard conditions  T = +20 °C and U = 0.7 x Ur");
    label(p, QStringLiteral("Converted to standard conditions"), 304, 40, converted, 172);
    edtConverted = field(p, QStringLiteral("edtConverted"), 480, 36, 65, converted);
    label(p, QStringLiteral("µApeak"), 547, 40);
    label(p, QStringLiteral("Percent of maximum recommended"), 304, 72,
          QStringLiteral("Percent of maximum recommended calue in standard conditions"), 172);
    edtPercent = field(p, QStringLiteral("edtPercent"), 480, 68, 65,
                       QStringLiteral("Percent of maximum recommended value in standard conditions"));
    label(p, QStringLiteral("%"), 547, 72);

    btnClose = new QPushButton(QStringLiteral("Close"), p);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(480, 104, 75, 25);
    btnClose->setAutoDefault(false);
    // Close accepts the dialog, while the surge window's Close rejects.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormViewData::showArrester() {
    edtStation->setText(arrester_.station);
    edtLocation->setText(arrester_.pos);
    edtPhase->setText(arrester_.phase);
    edtType->setText(arrester_.type);
    edtIdentification->setText(arrester_.staPosPha);
    edtArresterSerial->setText(arrester_.aId);
    // The rated voltage goes through reports::numberText, while the operating voltage and
    // temperature below use QString::number.
    edtRated->setText(reports::numberText(arrester_.ratVoltage));
}

void TFormViewData::showStoredResults() {
    // Without a measurement, the note and result fields stay empty.
    if (!measurement_) return;
    edtNote->setText(measurement_->note);
    edtOperating->setText(QString::number(measurement_->voltage));
    edtTemperature->setText(QString::number(measurement_->temp));
    const StoredResultTexts t =
        storedResultTexts(measurement_->resCurrent, measurement_->stdCond, measurement_->recommended);
    edtResistive->setText(t.resCurrent);
    edtConverted->setText(t.stdCond);
    edtPercent->setText(t.percent);
}

void TFormViewData::showWaveforms() {
    // Fields and charts are emptied first, so a missing measurement or a failed analysis leaves
    // none of them filled.
    for (QLineEdit* e : {edtTotal1st, edtTotal3rd, edtProbe1st, edtProbe3rd}) e->clear();
    chartTotal->clearSamples();
    chartProbe->clearSamples();
    if (!measurement_) return;
    const auto data = analyseOscillogram(measurement_->measurements, arrester_.frequency, db::isHighSerial(arrester_.id));
    // When the analysis yields nothing, the fields and charts stay empty and mirrored_ keeps its
    // value.
    if (!data) return;
    mirrored_ = data->currentMirrored;
    edtTotal1st->setText(data->current1st);
    edtTotal3rd->setText(data->current3rd);
    edtProbe1st->setText(data->probe1st);
    edtProbe3rd->setText(data->probe3rd);
    chartTotal->setSamples(data->waveforms.current);
    chartProbe->setSamples(data->waveforms.probe);
}

void TFormViewData::report(bool preview) {
    const QString dir = workDirectory(context_.paths);
    // Pictures of pnlTotal and pnlProbe are written to `dir` first; if that reports a problem, it
    // is shown and no report is made.
    if (const QString problem = reports::saveMeasurementPictures(pnlTotal, pnlProbe, dir); !problem.isEmpty()) {
        frame_->prompter()->error(problem);
        return;
    }
    // The measurement may be empty; the report gets it as it is, together with the picture
    // directory.
    const reports::MeasurementReportInput input{arrester_, measurement_, dir};
    if (preview)
        reports::previewMeasurementReport(input, SaveLocations(context_.settings));
    else
        reports::printMeasurementReport(input);
}

void TFormViewData::Print1Click() { report(false); }
void TFormViewData::Preview1Click() { report(true); }

}  // namespace varnek::analysis
