#include "AnalysisHarness.h"

#include "analysis/ui/Viewdataform.h"
#include "analysis/ui/WaveformChart.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

db::LCDataRecord reading(const QByteArray& blob, double stdCond = 25.5, double recommended = 50) {
    db::LCDataRecord r;
    r.arrester = 10200001;
    r.myDate = minute(3);
    r.temp = -4;
    r.voltage = 131;
    r.resCurrent = 12.34;
    r.stdCond = stdCond;
    r.recommended = recommended;
    r.note = QStringLiteral("after rain");
    r.measurements = blob;
    return r;
}

QStringList texts(std::initializer_list<QLineEdit*> fields) {
    QStringList out;
    for (QLineEdit* f : fields) out << f->text();
    return out;
}

}  // namespace

class OscillogramWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The main path: a reading whose current channel stands opposite the probe; the window shows
    // the arrester, the stored results and the harmonics, F1 opens the focused control's topic,
    // and Report > Preview prints both panels as the window draws them.
    void walk() {
        Harness h;
        TFormViewData w(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob(-1)));
        QVERIFY(user::showActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("VARNEK-II Leakage current display"));
        QCOMPARE(texts({w.edtStation, w.edtLocation, w.edtPhase, w.edtType, w.edtIdentification, w.edtArresterSerial}),
                 (QStringList{"AB", "T1", "R", "VX-24", "AB__T1__R__", "A-77"}));
        QCOMPARE(texts({w.edtRated, w.edtOperating, w.edtTemperature, w.edtResistive, w.edtConverted, w.edtPercent}),
                 (QStringList{"120", "131", "-4", "12.3", "25.5", "51.0"}));
        QCOMPARE(w.edtNote->text(), QStringLiteral("after rain"));
        QCOMPARE(texts({w.edtTotal1st, w.edtTotal3rd, w.edtProbe1st, w.edtProbe3rd}),
                 (QStringList{"10.0", "5.0", "100.0", "10.0"}));
        // Mirrored about its mean, the current curve starts at its peak as the probe's does.
        QVERIFY(curveStartsHigh(w.chartTotal->grab().toImage()));
        QVERIFY(curveStartsHigh(w.chartProbe->grab().toImage()));
        user::screenshot(&w, QStringLiteral("oscillogram"));

        // No help menu here: F1 opens the topic of the focused control's panel.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.btnClose));
        QVERIFY(user::key(Qt::Key_F1));
        QCOMPARE(h.helpOpened, std::vector<int>{17});

        user::Questions questions;
        bool previewed = false;
        questions.onDialog([&previewed](QWidget* preview) {
            waitUntilShown(preview);
            previewed = true;
            user::screenshot(preview, QStringLiteral("oscillogram-preview"));
            pressIn(preview, Qt::Key_Escape);
        });
        QVERIFY(user::menu(&w, {"Report", "Preview"}));
        QTRY_VERIFY(previewed);
        QVERIFY(questions.asked().isEmpty());
        const QImage total(h.dir.filePath(QStringLiteral("Total.bmp")));
        QVERIFY(!total.isNull());
        QVERIFY(curveStartsHigh(total));  // the printed report's picture is the window's drawing

        QVERIFY(user::click(w.btnClose));
        QTRY_VERIFY(!w.isVisible());
    }

    // Every panel keeps its border inside the window, every caption and unit stays inside its
    // panel, clear of the border, and all of them are in the window's type.
    void everyElementInsideItsBoxInTheWindowsType() {
        Harness h;
        TFormViewData w(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob(-1)));
        QVERIFY(user::showActive(&w));
        const double type = w.font().pointSizeF();
        for (QFrame* panel : {w.pnlTop, w.pnlNote, w.pnlTotal, w.pnlProbe, w.pnlBottom}) {
            const QWidget* client = panel->parentWidget();
            QVERIFY2(panel->geometry().right() <= client->width() - 2, qPrintable(panel->objectName()));
            for (QLabel* l : panel->findChildren<QLabel*>()) {
                if (l->text().isEmpty()) continue;  // the logo
                const int textRight = l->x() + (l->wordWrap() ? l->width() : l->fontMetrics().horizontalAdvance(l->text()));
                QVERIFY2(textRight <= panel->width() - 3, qPrintable(l->text()));
                QVERIFY2(l->y() >= 0 && l->geometry().bottom() <= panel->height() - 2, qPrintable(l->text()));
                QCOMPARE(l->font().pointSizeF(), type);
            }
        }
    }

    // What cannot be computed stays empty rather than showing "inf", "nan" or a curve.
    void emptyFieldsWhereNothingCanBeComputed() {
        Harness h;
        // No recommended value: converted and percentage stay empty.
        TFormViewData a(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob(), 25.5, 0));
        QCOMPARE(texts({a.edtResistive, a.edtConverted, a.edtPercent}), (QStringList{"12.3", "", ""}));

        // A flat probe channel: its percentage is empty.
        Waveforms flat;
        flat.current = wave(3200, 160);
        flat.probe.fill(32768.0F);
        TFormViewData b(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(encodeMeasurements(flat)));
        QCOMPARE(texts({b.edtProbe1st, b.edtProbe3rd}), (QStringList{"0.0", ""}));

        // No measurement: no harmonics, no curves.
        TFormViewData c(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), std::nullopt);
        QVERIFY(user::showActive(&c));
        QCOMPARE(c.edtTotal1st->text(), QString());
        QVERIFY(!hasCurve(c.chartTotal->grab().toImage()));

        // A frequency the analysis refuses is told, and the stored values still shown.
        auto odd = arrester(10200001, "AB", "T1", "R");
        odd.frequency = 55;
        TFormViewData d(h.context, nullptr, odd, reading(knownBlob()));
        QCOMPARE(d.analysisError(), QStringLiteral("error period"));
        QCOMPARE(texts({d.edtTotal1st, d.edtConverted}), (QStringList{"", "25.5"}));
    }
};

QTEST_MAIN(OscillogramWindowTest)
#include "OscillogramWindowTest.moc"
