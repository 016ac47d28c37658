#pragma once

#include "db/Records.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace varnek {
class WindowFrame;
struct AppContext;
}

namespace varnek::analysis {

class WaveformChart;

// The oscillogram window: one saved resistive reading with both waveforms, their fundamental and
// third harmonic recomputed from the stored samples, the stored results and the arrester's data,
// and the printed measurement report.
class TFormViewData : public QDialog {
    Q_OBJECT
public:
    // `measurement` carries its Measurements blob; none shows empty harmonic fields and no curves.
    TFormViewData(const AppContext& context, QWidget* owner, const db::ArresterRecord& arrester,
                  std::optional<db::LCDataRecord> measurement);
    ~TFormViewData() override;

    // Shows the window modally. An arrester frequency the analysis refuses is reported first;
    // the window then shows the stored values without harmonics.
    static void openModal(const AppContext& context, QWidget* owner, const db::ArresterRecord& arrester,
                          std::optional<db::LCDataRecord> measurement);

    // Text of the analysis error met while opening ("error period"); empty if none.
    const QString& analysisError() const { return analysisError_; }
    bool currentMirrored() const { return mirrored_; }

    QFrame* pnlTop = nullptr;
    QFrame* pnlNote = nullptr;
    QFrame* pnlTotal = nullptr;  // left: current channel
    QFrame* pnlProbe = nullptr;  // right: probe channel
    QFrame* pnlBottom = nullptr;
    QLineEdit* edtStation = nullptr;
    QLineEdit* edtLocation = nullptr;
    QLineEdit* edtPhase = nullptr;
    QLineEdit* edtType = nullptr;
    QLineEdit* edtIdentification = nullptr;
    QLineEdit* edtArresterSerial = nullptr;
    QLineEdit* edtNote = nullptr;
    WaveformChart* chartTotal = nullptr;
    WaveformChart* chartProbe = nullptr;
    QLineEdit* edtTotal1st = nullptr;
    QLineEdit* edtTotal3rd = nullptr;
    QLineEdit* edtProbe1st = nullptr;
    QLineEdit* edtProbe3rd = nullptr;
    QLineEdit* edtRated = nullptr;
    QLineEdit* edtOperating = nullptr;
    QLineEdit* edtTemperature = nullptr;
    QLineEdit* edtResistive = nullptr;
    QLineEdit* edtConverted = nullptr;
    QLineEdit* edtPercent = nullptr;
    QPushButton* btnClose = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* Print1 = nullptr;
    QAction* Preview1 = nullptr;

    void Print1Click();
    void Preview1Click();

protected:

private:
    void buildWindow();
    void buildTop(QWidget* client);
    QFrame* buildChannel(QWidget* client, int x, const QString& caption, int captionX, int chartHeight,
                         const QString& unit, WaveformChart*& chart, QLineEdit*& first, QLineEdit*& third);
    void buildBottom(QWidget* client);
    void showArrester();
    void showStoredResults();
    void showWaveforms();
    void report(bool preview);

    const AppContext& context_;
    // Centring, the prompter, the failure policy and holding input off while work runs.
    WindowFrame* frame_ = nullptr;
    db::ArresterRecord arrester_;
    std::optional<db::LCDataRecord> measurement_;
    QString analysisError_;
    bool mirrored_ = false;
};

}  // namespace varnek::analysis
