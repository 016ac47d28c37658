#pragma once

// The administration window as a user meets it: a data directory with a small manufacturer file,
// the real message boxes, and a user's mouse and keyboard (UserInput.h). What the tests read is
// what the window shows and what the table holds.

#include "SensorRecord.h"
#include "UserInput.h"

#include "admin/Addform.h"
#include "admin/AdminTexts.h"
#include "admin/Arresterform.h"
#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerWriter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace varnek::admin::testing {

namespace user = varnek::testing::user;

inline const QDateTime kNow(QDate(2026, 4, 2), QTime(9, 15, 30));
inline const QDateTime kEarlier(QDate(2025, 1, 10), QTime(8, 0, 0));

inline db::ArresterRecord sensor(std::int64_t id, const QString& station, const QString& pos, const QString& phase,
                                 double sys = 132, double rat = 120) {
    return varnek::test::SensorRecord(id).at(station, pos, phase).systemVoltage(sys).ratedVoltage(rat).updated(kEarlier);
}

struct Harness {
    QTemporaryDir dir;
    std::vector<int> helpOpened;
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;

    Harness() {
        context.paths = DataPaths::forDataDir(dir.path(), dir.path());
        QDir().mkpath(context.paths.manufacturerDir);
        db::ManufacturerWriter writer;
        const int numbers = writer.layout().columnCount() - 1;
        for (const char* type : {"VX-12", "VX-24", "VX-36"})
            writer.addRow(QString::fromLatin1(type), std::vector<double>(numbers, 1.0));
        writer.save(context.paths.manufacturerFile(), QStringLiteral("pw-gui"), db::ManufacturerKdfLimits::minimum());
        settings = std::make_unique<ProgramSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat), QString());
        settings->setValue(ProgramSettings::kManufacturerPassword, QStringLiteral("pw-gui"));
        context.settings = settings.get();
        context.makePrompter = [](QWidget* parent) { return std::make_unique<MessageBoxPrompter>(parent); };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
    }

    // A connection of the test's own to the window's tables.
    std::unique_ptr<db::Database> database() const { return db::Database::open(context.paths.lcmdataDir); }
    std::optional<db::ArresterRecord> stored(std::int64_t id) const { return db::ArresterTable(*database()).findById(id); }
    std::int64_t count() const { return database()->count(db::Table::Arrester); }

    void seed(const std::vector<db::ArresterRecord>& records) const {
        auto db = database();
        for (const auto& r : records) db::ArresterTable(*db).insert(r);
    }

    // The window as the start menu opens it, active.
    std::unique_ptr<TFormArrester> window() {
        auto w = std::make_unique<TFormArrester>(context, nullptr, [] { return kNow; });
        user::showActive(w.get());
        return w;
    }
};

// A click into the text of an input (left of its arrow).
inline void clickInto(QComboBox* input) {
    const QRect arrow = user::comboArrow(input);
    user::click(input, QPoint((input->width() - arrow.width()) / 2, input->height() / 2));
}

// Clicks into an input and types over what it holds.
inline void typeInto(QComboBox* input, const QString& text) {
    clickInto(input);
    user::key(Qt::Key_End);
    user::key(Qt::Key_Home, Qt::ShiftModifier);
    if (text.isEmpty()) user::key(Qt::Key_Delete);
    else user::type(text);
}

// The lists of station, position and phase, chosen in turn.
inline bool chooseSensor(TFormArrester* w, const QString& station, const QString& pos, const QString& phase) {
    clickInto(w->ComboStation);
    return user::choose(w->ComboStation, station) && user::choose(w->ComboPos, pos) &&
           user::choose(w->ComboPhase, phase);
}

// A complete new registration at AB/T1/R with `serial`, typed into an empty window; the cursor
// stays in the last input typed (the serial number).
inline void typeNewSensor(TFormArrester* w, const QString& serial, const QString& station = QStringLiteral("AB"),
                          const QString& type = QStringLiteral("VX-24")) {
    typeInto(w->ComboStation, station);
    user::key(Qt::Key_Tab);
    user::type(QStringLiteral("T1"));
    user::key(Qt::Key_Tab);
    user::type(QStringLiteral("R"));
    user::key(Qt::Key_Tab);
    typeInto(w->DBComboSystem, QStringLiteral("132"));
    typeInto(w->ComboType, type);
    typeInto(w->DBComboRated, QStringLiteral("120"));
    typeInto(w->ComboSerial, serial);
}

// Whether the keyboard is in `input`.
inline bool inInput(const QComboBox* input) {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == input || input->isAncestorOf(f));
}

// The window shows nothing: every text empty, no choice, "Delete" disabled.
inline bool showsBlank(const TFormArrester* w) {
    for (const QComboBox* input : w->findChildren<QComboBox*>())
        if (!input->currentText().isEmpty()) return false;
    return !w->btnDelete->isEnabled();
}

}  // namespace varnek::admin::testing
