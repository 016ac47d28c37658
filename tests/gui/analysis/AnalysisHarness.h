#pragma once

#include "SensorRecord.h"
#include "UserInput.h"

#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerWriter.h"
#include "evaluation/Waveforms.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>

namespace user = varnek::testing::user;

namespace varnek::analysis::testing {

inline const QDateTime kUpdated(QDate(2024, 5, 1), QTime(12, 0, 0));
inline constexpr double kRecommended = 312.5;

inline db::ArresterRecord arrester(std::int64_t id, const QString& station, const QString& pos, const QString& phase,
                                   const QString& type = QStringLiteral("VX-24")) {
    return varnek::test::SensorRecord(id).at(station, pos, phase).type(type).arresterSerial(QStringLiteral("A-77")).updated(kUpdated);
}

// A reading `n` minutes after UPDATED.
inline QDateTime minute(int n) { return kUpdated.addSecs(60 * n); }

// Counts around mid-scale, one period per 36 samples (50 Hz): a fundamental of `peak1` and a third
// harmonic of `peak3`, in phase with sample 0 or, with `sign` -1, turned over.
inline std::array<float, kSamplesPerChannel> wave(double peak1, double peak3, double sign = 1) {
    std::array<float, kSamplesPerChannel> w{};
    const double twoPi = 6.283185307179586;
    for (int j = 0; j < kSamplesPerChannel; ++j)
        w[j] = static_cast<float>(32768.0 + sign * (peak1 * std::cos(twoPi * j / 36) + peak3 * std::cos(3 * twoPi * j / 36)));
    return w;
}

// 10 mA with 5 % third on the current channel, 100 µA with 10 % third on the probe.
inline QByteArray knownBlob(double currentSign = 1) {
    Waveforms w;
    w.current = wave(3200, 160, currentSign);
    w.probe = wave(1950, 195);
    return encodeMeasurements(w);
}

// A data directory with a manufacturer file (type VX-24 recommends 312.5 µA), settings holding
// its password, the real message boxes for every question, and the help topics opened.
struct Harness {
    QTemporaryDir dir;
    std::vector<int> helpOpened;
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;
    std::unique_ptr<db::Database> db;

    Harness() {
        context.paths = DataPaths::forDataDir(dir.path(), dir.path());
        context.paths.executableDir = dir.path();
        QDir().mkpath(context.paths.manufacturerDir);
        db::ManufacturerWriter writer;
        std::vector<double> numbers(writer.layout().columnCount() - 1, 1.0);
        numbers[0] = kRecommended;
        writer.addRow(QStringLiteral("VX-24"), numbers);
        numbers[0] = 0;
        writer.addRow(QStringLiteral("VX-00"), numbers);
        numbers[0] = 5000;
        writer.addRow(QStringLiteral("VX-5K"), numbers);
        writer.save(context.paths.manufacturerFile(), QStringLiteral("pw-gui"), db::ManufacturerKdfLimits::minimum());
        settings = std::make_unique<ProgramSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat), QString());
        settings->setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-gui"));
        context.settings = settings.get();
        context.makePrompter = [](QWidget* parent) { return std::make_unique<MessageBoxPrompter>(parent); };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
        db = db::Database::open(context.paths.lcmdataDir);
    }

    void addArrester(const db::ArresterRecord& r) const { db::ArresterTable(*db).insert(r); }

    void addResistive(std::int64_t id, const QDateTime& when, double res, double std, double rec,
                      const QByteArray& blob = knownBlob(), const QString& note = {}) const {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, "
            "Measurements) VALUES (?1, ?2, 21, 130, ?3, ?4, ?5, ?6, ?7)"));
        s.bind(1, id).bind(2, when).bind(3, res).bind(4, std).bind(5, rec).bind(6, note).bind(7, blob);
        s.run();
    }

    void addTotal(std::int64_t id, const QDateTime& when, double tot) const {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) VALUES (?1, ?2, 19, ?3, '')"));
        s.bind(1, id).bind(2, when).bind(3, tot);
        s.run();
    }

    void addSurge(std::int64_t id, const QDateTime& when, int ampere, int seqNr) const {
        db::Statement s = db->prepare(
            QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, ?3, ?4)"));
        s.bind(1, id).bind(2, when).bind(3, ampere).bind(4, seqNr);
        s.run();
    }
};

// A dialog just opened is looked at and acted on once it is drawn and has the keyboard, as by a
// user who waits for it.
inline void waitUntilShown(QWidget* dialog) {
    (void)QTest::qWaitForWindowExposed(dialog, 3000);
    (void)QTest::qWaitForWindowActive(dialog, 3000);
    QTest::qWait(user::realInput() ? 300 : 0);
    user::settle();
}

inline bool pressIn(QWidget* dialog, Qt::Key key) {
    waitUntilShown(dialog);
    return user::key(key);
}

// Report → Preview from the window's menu bar: the preview is looked at (`shot`) and closed with
// Esc; its title, or nothing when no preview came.
inline QString previewTitleFromReportMenu(QWidget* window, user::Questions& questions, const QString& shot) {
    QString title;
    questions.onDialog([&title, shot](QWidget* d) {
        waitUntilShown(d);
        title = d->windowTitle();
        user::screenshot(d, shot);
        pressIn(d, Qt::Key_Escape);
    });
    if (user::menu(window, {"Report", "Preview"})) (void)QTest::qWaitFor([&title] { return !title.isEmpty(); }, 5000);
    questions.onDialog({});
    return title;
}

// Whether a picture's red curve starts in the upper half of the height it spans: a channel with
// sample 0 at its peak is drawn that way up.
inline bool curveStartsHigh(const QImage& picture) {
    const auto red = [&picture](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return c.red() > 200 && c.green() < 90 && c.blue() < 90;
    };
    int top = picture.height(), bottom = -1, firstColumn = -1;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (red(x, y)) {
                if (firstColumn < 0) firstColumn = x;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (firstColumn < 0) return false;
    int startTop = picture.height();
    for (int y = 0; y < picture.height(); ++y)
        if (red(firstColumn, y)) startTop = std::min(startTop, y);
    return startTop < (top + bottom) / 2;
}

// Whether a picture holds a red curve at all.
inline bool hasCurve(const QImage& picture) {
    int count = 0;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90) ++count;
        }
    return count > 50;
}

}  // namespace varnek::analysis::testing
