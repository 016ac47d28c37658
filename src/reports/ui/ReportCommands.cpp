#include "reports/ui/ReportCommands.h"

#include "evaluation/DrawnWaveforms.h"
#include "reports/PictureName.h"
#include "reports/ReportFile.h"
#include "reports/ui/Plotreportform.h"
#include "reports/ui/Reportform.h"
#include "reports/ui/Surgereportform.h"
#include "reports/ui/WaveformPicture.h"

#include <QDir>
#include <QFileDialog>
#include <QPixmap>
#include <QWidget>

namespace varnek::reports {

namespace {

// The panel as it looks, less its last pixel column and row, on the panel's own background.
bool savePanelPicture(QWidget* panel, const QString& path) {
    if (panel == nullptr) return false;
    const QSize size(std::max(1, panel->width() - 1), std::max(1, panel->height() - 1));
    QPixmap picture(size);
    picture.fill(panel->palette().color(panel->backgroundRole()));
    panel->render(&picture, QPoint(), QRegion(QRect(QPoint(0, 0), size)), QWidget::DrawChildren);
    return picture.save(path, "BMP");
}

}  // namespace

std::optional<QString> saveLeakageReport(QWidget* owner, const LeakageReportInput& input, Prompter& prompter) {
    const QString name = QFileDialog::getSaveFileName(owner, QStringLiteral("Save Report"), QStringLiteral("."),
                                                      QStringLiteral("*.html"));
    if (name.isEmpty()) return std::nullopt;
    return writeSavedLeakageReport(name, input, prompter);
}

std::optional<MailReportFiles> mailLeakageReport(const LeakageReportInput& input, const QString& directory,
                                                 Prompter& prompter) {
    if (input.currentRow < 0 || input.currentRow >= static_cast<int>(input.resistiveRows.size())) return std::nullopt;
    const db::LCDataRecord& measurement = input.resistiveRows[input.currentRow];
    const Waveforms waveforms = decodeMeasurements(measurement.measurements).value_or(Waveforms{});
    const QDir dir(directory);

    MailReportFiles files;
    files.picture1Name = pictureName(1, measurement);
    files.picture3Name = pictureName(3, measurement);
    files.picture1Path = dir.filePath(files.picture1Name);
    files.picture3Path = dir.filePath(files.picture3Name);
    const db::ArresterRecord arrester = input.arrester.value_or(db::ArresterRecord{});
    // Drawn as the oscillogram window and the printed report draw them. A frequency the analysis
    // refuses leaves them as stored; the harmonic texts below report it.
    Waveforms drawn = waveforms;
    try {
        drawn = drawnWaveforms(waveforms, arrester.frequency, db::isHighSerial(arrester.id)).samples;
    } catch (const PPeriodException&) {
    }
    saveWaveformPicture(drawn.current, kCurrentChartSize, files.picture1Path);
    saveWaveformPicture(drawn.probe, kProbeChartSize, files.picture3Path);

    files.texts = mailHarmonicTexts(waveforms, arrester.frequency, db::isHighSerial(arrester.id));

    files.reportPath = dir.filePath(QStringLiteral("report.htm"));
    if (!writeReportFile(files.reportPath, mailedLeakageReport(input, files.texts), prompter)) return std::nullopt;
    return files;
}

void previewTableReport(QWidget* owner, const LeakageReportInput& input) { TReportForm(owner, input).preview(); }

void printTableReport(QWidget* owner, const LeakageReportInput& input) { TReportForm(owner, input).print(); }

bool saveMeasurementPictures(QWidget* totalPanel, QWidget* probePanel, const QString& directory) {
    const QDir dir(directory);
    const bool total = savePanelPicture(totalPanel, dir.filePath(QStringLiteral("Total.bmp")));
    const bool probe = savePanelPicture(probePanel, dir.filePath(QStringLiteral("Probe.bmp")));
    return total && probe;
}

void previewMeasurementReport(const MeasurementReportInput& input) { TReportPlotForm(nullptr, input).preview(); }

void printMeasurementReport(const MeasurementReportInput& input) { TReportPlotForm(nullptr, input).print(); }

std::optional<QString> saveSurgeReport(QWidget* owner, const SurgeReportInput& input, Prompter& prompter) {
    const QString name =
        QFileDialog::getSaveFileName(owner, QStringLiteral("Save As"), QString(), QStringLiteral("HTML Files (*.html)"));
    if (name.isEmpty()) return std::nullopt;
    return writeSavedSurgeReport(name, input, prompter);
}

void previewSurgeReport(QWidget* owner, const SurgeReportInput& input) { TFormSurgeReport(owner, input).preview(); }

void printSurgeReport(QWidget* owner, const SurgeReportInput& input) { TFormSurgeReport(owner, input).print(); }

}  // namespace varnek::reports
