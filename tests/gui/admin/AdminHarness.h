#pragma once

#include "admin/Addform.h"
#include "admin/AdminTexts.h"
#include "admin/Arresterform.h"
#include "app/AppContext.h"
#include "app/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace varnek::admin::testing {

inline const QDateTime kNow(QDate(2026, 4, 2), QTime(9, 15, 30));
inline const QDateTime kEarlier(QDate(2025, 1, 10), QTime(8, 0, 0));

inline db::ArresterRecord sensor(std::int64_t id, const QString& station, const QString& pos, const QString& phase,
                                 double sys = 132, double rat = 120, const QString& aId = {},
                                 std::optional<double> op = {}) {
    db::ArresterRecord r;
    r.id = id;
    r.station = station;
    r.pos = pos;
    r.phase = phase;
    r.type = QStringLiteral("VX-24");
    r.mode = 3;
    r.frequency = 50;
    r.sysVoltage = sys;
    r.ratVoltage = rat;
    r.aId = aId;
    r.opVoltage = op;
    r.updated = kEarlier;
    return r;
}

// A data directory with a small manufacturer file, settings holding its password, a scripted
// prompter that sees every question, and the help topics opened.
struct Harness {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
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
        context.makePrompter = [this](QWidget*) {
            struct Forward : Prompter {
                Prompter& to;
                explicit Forward(Prompter& p) : to(p) {}
                Button answer(const Question& q) override { return to.answer(q); }
            };
            return std::make_unique<Forward>(prompter);
        };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
    }

    // A connection of the test's own to the window's tables.
    std::unique_ptr<db::Database> database() const { return db::Database::open(context.paths.lcmdataDir); }

    void seed(const std::vector<db::ArresterRecord>& records) const {
        auto db = database();
        for (const auto& r : records) db::ArresterTable(*db).insert(r);
    }

    std::unique_ptr<TFormArrester> window() {
        auto w = std::make_unique<TFormArrester>(context, nullptr, [] { return kNow; });
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) w->activateWindow();
        return w;
    }

    QStringList asked() const {
        QStringList out;
        for (const auto& a : prompter.asked()) out << a.text;
        return out;
    }
};

inline QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// The window's focus is in `input` (it gets the keyboard once the window is active again).
inline bool holdsFocus(const QWidget* window, const QComboBox* input) {
    const QWidget* f = window->focusWidget();
    return f && (f == input || input->isAncestorOf(f));
}

// Lets the checks that run once the focus has moved on happen.
inline void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Focus into an input and type, as the user would.
inline void typeInto(QComboBox* combo, const QString& text) {
    combo->setFocus(Qt::MouseFocusReason);
    settle();
    QTest::keyClicks(combo, text);
}

// Picks a list entry as the user does with the mouse.
inline void choose(QComboBox* combo, const QString& text) {
    combo->setFocus(Qt::MouseFocusReason);
    settle();
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Runs `act` on the question dialog that the next step opens, from inside its modal loop.
inline void onAddQuestion(const std::function<void(TFormAdd*)>& act, bool* seen) {
    QTimer::singleShot(0, [act, seen] {
        auto* question = qobject_cast<TFormAdd*>(QApplication::activeModalWidget());
        if (!question) return;
        *seen = true;
        act(question);
    });
}

}  // namespace varnek::admin::testing
