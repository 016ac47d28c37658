/*
 * Carries out the report commands of the analysis windows. Saves ask for a name and pass it to the
 * file writers. Preview and print build a temporary form object for one call. Mailing writes two
 * bitmaps and "report.htm" into a work folder. A failure is shown through the prompter or a
 * message box, and the caller gets nothing or a problem text so it can stop.
 */
#include "reports/ui/ReportCommands.h"

#include "widgets/MessageBoxPrompter.h"
#include "widgets/SaveDialog.h"
#include "evaluation/DrawnWaveforms.h"
#include "reports/PictureName.h"
#include "reports/SaveNames.h"
#include "reports/ReportFile.h"
#include "reports/ui/Plotreportform.h"
#include "reports/ui/Reportform.h"
#include "reports/ui/Surgereportform.h"
#include "reports/ui/WaveformPicture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <tuple>

namespace varnek::reports {

namespace {

// Writes `picture` as a Windows bitmap. Empty when written, otherwise what to tell the user.
QString writeBitmap(const QImage& picture, const QString& path) {
    // `Truncate` keeps the tail of an older, longer file from surviving.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return cannotWriteText(path, file.errorString());
    const bool encoded = picture.save(&file, "BMP");
    // Closed before the error check, so a write failure while flushing also shows in `error()`.
    file.close();
    if (file.error() != QFileDevice::NoError) return cannotWriteText(path, file.errorString());
    // An I/O error is reported ahead of an encoding failure.
    if (!encoded) return cannotWriteText(path, QStringLiteral("the picture could not be encoded"));
    return {};
}

// The panel as it looks, less its last pixel column and row, on the panel's own background.
QString savePanelPicture(QWidget* panel, const QString& path) {
    if (panel == nullptr) return cannotWriteText(path, QStringLiteral("nothing to draw"));
    // Example: a 400x300 panel gives a 399x299 picture. A zero-size panel still gives at least
    // 1x1.
    const QSize size(std::max(1, panel->width() - 1), std::max(1, panel->height() - 1));
    QPixmap picture(size);
    // The fill shows through wherever the panel paints nothing.
    picture.fill(panel->palette().color(panel->backgroundRole()));
    // The region stops painting at `size`, which leaves out the panel's last column and row.
    panel->render(&picture, QPoint(), QRegion(QRect(QPoint(0, 0), size)), QWidget::DrawChildren);
    return writeBitmap(picture.toImage(), path);
}

void warnIfNotPrinted(const QString& failure, QWidget* owner, Prompter* prompter) {
    if (failure.isEmpty()) return;
    // A prompter is preferred. Otherwise a message box is shown on `owner`, which may be null.
    if (prompter) {
        prompter->warn(failure);
        return;
    }
    MessageBoxPrompter(owner).warn(failure);
}

}  // namespace

std::optional<QString> saveLeakageReport(QWidget* owner, const LeakageReportInput& input, Prompter& prompter,
                                         const SaveLocations& saving) {
    // The name is suggested without ".html", which is always appended.
    const QString name = askSaveFileName(owner, QStringLiteral("Save Report"), QStringLiteral("*.html"), saving,
                                         SaveLocations::kHtml, leakageFileName(input, {}));
    if (name.isEmpty()) return std::nullopt;
    return writeSavedLeakageReport(name, input, prompter);
}

std::optional<MailReportFiles> mailLeakageReport(const LeakageReportInput& input, const QString& directory,
                                                 Prompter& prompter) {
    // Without a valid selected row nothing is written and no warning is given.
    if (input.currentRow < 0 || input.currentRow >= static_cast<int>(input.resistiveRows.size())) return std::nullopt;
    const db::LCDataRecord& measurement = input.resistiveRows[input.currentRow];
    // Samples that cannot be decoded become empty waveforms, and the pictures are then drawn from
    // those.
    const Waveforms waveforms = decodeMeasurements(measurement.measurements).value_or(Waveforms{});
    const QDir dir(directory);
    // The folder is made before any file is written.
    if (const QString problem = makeWorkDirectory(directory); !problem.isEmpty()) {
        prompter.warn(problem);
        return std::nullopt;
    }

    MailReportFiles files;
    files.picture1Name = pictureName(1, measurement);
    files.picture3Name = pictureName(3, measurement);
    files.report.currentPicture = dir.filePath(files.picture1Name);
    files.report.probePicture = dir.filePath(files.picture3Name);
    files.report.arrester = measurement.arrester;
    files.report.measuredAt = measurement.myDate;
    // Without an arrester, a default record supplies the frequency and the id.
    const db::ArresterRecord arrester = input.arrester.value_or(db::ArresterRecord{});
    // Drawn as the oscillogram window and the printed report draw them. A frequency the analysis
    // refuses leaves them as stored; the harmonic texts below report it.
    Waveforms drawn = waveforms;
    // Only this call is guarded, so the pictures are always drawn. The harmonic texts below are
    // computed outside the `try`.
    try {
        drawn = drawnWaveforms(waveforms, arrester.frequency, db::isHighSerial(arrester.id)).samples;
    } catch (const PPeriodException&) {
    }
    // Two passes: current samples to the current picture, then probe samples to the probe picture,
    // each at its own chart size. The first failure stops the loop and leaves any picture already
    // written on disk.
    for (const auto& [samples, size, path] : {std::tuple{&drawn.current, kCurrentChartSize, files.report.currentPicture},
                                              std::tuple{&drawn.probe, kProbeChartSize, files.report.probePicture}}) {
        if (const QString problem = writeBitmap(waveformPicture(*samples, size), path); !problem.isEmpty()) {
            prompter.warn(problem);
            return std::nullopt;
        }
    }

    files.texts = mailHarmonicTexts(waveforms, arrester.frequency, db::isHighSerial(arrester.id));

    files.report.reportFile = dir.filePath(QStringLiteral("report.htm"));
    // `writeReportFile` is given the prompter. A false result means "report.htm" was not written,
    // and nothing is returned.
    if (!writeReportFile(files.report.reportFile, mailedLeakageReport(input, files.texts), prompter)) return std::nullopt;
    return files;
}

void previewTableReport(QWidget* owner, const LeakageReportInput& input, const SaveLocations& saving) {
    TReportForm(owner, input).preview(saving);
}

void printTableReport(QWidget* owner, const LeakageReportInput& input, Prompter* prompter) {
    warnIfNotPrinted(TReportForm(owner, input).print(), owner, prompter);
}

QString saveMeasurementPictures(QWidget* totalPanel, QWidget* probePanel, const QString& directory) {
    // Stops at the first problem. Total.bmp is written first, so a failure on Probe.bmp leaves
    // Total.bmp in the folder.
    if (QString problem = makeWorkDirectory(directory); !problem.isEmpty()) return problem;
    const QDir dir(directory);
    if (QString problem = savePanelPicture(totalPanel, dir.filePath(QStringLiteral("Total.bmp"))); !problem.isEmpty())
        return problem;
    return savePanelPicture(probePanel, dir.filePath(QStringLiteral("Probe.bmp")));
}

void previewMeasurementReport(const MeasurementReportInput& input, const SaveLocations& saving) {
    // A null owner gives the preview dialog no parent window.
    TReportPlotForm(nullptr, input).preview(saving);
}

void printMeasurementReport(const MeasurementReportInput& input, Prompter* prompter) {
    warnIfNotPrinted(TReportPlotForm(nullptr, input).print(), nullptr, prompter);
}

std::optional<QString> saveSurgeReport(QWidget* owner, const SurgeReportInput& input, Prompter& prompter,
                                       const SaveLocations& saving) {
    // The dialog title and filter differ from the leakage save, while the starting folder comes
    // from the same HTML entry of `saving`.
    const QString name = askSaveFileName(owner, QStringLiteral("Save As"), QStringLiteral("HTML Files (*.html)"), saving,
                                         SaveLocations::kHtml, surgeFileName(input, {}));
    if (name.isEmpty()) return std::nullopt;
    return writeSavedSurgeReport(name, input, prompter);
}

void previewSurgeReport(QWidget* owner, const SurgeReportInput& input, const SaveLocations& saving) {
    TFormSurgeReport(owner, input).preview(saving);
}

void printSurgeReport(QWidget* owner, const SurgeReportInput& input, Prompter* prompter) {
    warnIfNotPrinted(TFormSurgeReport(owner, input).print(), owner, prompter);
}

}  // namespace varnek::reports
