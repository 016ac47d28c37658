#include "AnalysisHarness.h"

#include "analysis/ui/Viewdataform.h"
#include "analysis/ui/WaveformChart.h"
#include "app/ContextHelp.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>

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

}  // namespace

class OscillogramWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheArresterTheStoredResultsAndTheHarmonics() {
        Harness h;
        TFormViewData w(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob()));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("VARNEK-II Leakage current display"));
        QCOMPARE(w.edtStation->text(), QStringLiteral("AB"));
        QCOMPARE(w.edtLocation->text(), QStringLiteral("T1"));
        QCOMPARE(w.edtPhase->text(), QStringLiteral("R"));
        QCOMPARE(w.edtType->text(), QStringLiteral("VX-24"));
        QCOMPARE(w.edtIdentification->text(), QStringLiteral("AB__T1__R__"));
        QCOMPARE(w.edtArresterSerial->text(), QStringLiteral("A-77"));
        QCOMPARE(w.edtRated->text(), QStringLiteral("120"));
        QCOMPARE(w.edtNote->text(), QStringLiteral("after rain"));
        QCOMPARE(w.edtOperating->text(), QStringLiteral("131"));
        QCOMPARE(w.edtTemperature->text(), QStringLiteral("-4"));
        QCOMPARE(w.edtResistive->text(), QStringLiteral("12.3"));
        QCOMPARE(w.edtConverted->text(), QStringLiteral("25.5"));
        QCOMPARE(w.edtPercent->text(), QStringLiteral("51.0"));
        QCOMPARE(w.edtTotal1st->text(), QStringLiteral("10.0"));
        QCOMPARE(w.edtTotal3rd->text(), QStringLiteral("5.0"));
        QCOMPARE(w.edtProbe1st->text(), QStringLiteral("100.0"));
        QCOMPARE(w.edtProbe3rd->text(), QStringLiteral("10.0"));
        QVERIFY(!w.currentMirrored());
        QCOMPARE(w.chartTotal->curve->count(), 50);
        QCOMPARE(w.chartTotal->curve->at(0).y(), static_cast<double>(wave(3200, 160)[0]));
        QCOMPARE(w.chartProbe->curve->pen().color(), QColor(255, 0, 0));
        QVERIFY(w.edtTotal1st->isReadOnly());
        QCOMPARE(w.edtTotal1st->focusPolicy(), Qt::NoFocus);
        QCOMPARE(helpContextOf(w.edtStation), 12);
        QCOMPARE(helpContextOf(w.edtPercent), 17);
        QCOMPARE(w.Print1->property("helpContext").toInt(), 171);
        QStringList report;
        for (QAction* a : w.menuBar->actions().front()->menu()->actions()) report << a->text();
        QCOMPARE(report, (QStringList{"Print", "Preview"}));
        saveShot(&w, "oscillogram");
    }

    void currentOppositeToTheProbeIsDrawnMirrored() {
        Harness h;
        TFormViewData w(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob(-1)));
        QVERIFY(w.currentMirrored());
        const auto original = wave(3200, 160, -1);
        float mean = 0;
        for (int j = 0; j < 36; ++j) mean += original[j];
        mean /= 36;
        for (int j : {0, 17, 49}) QCOMPARE(w.chartTotal->curve->at(j).y(), static_cast<double>(mean - original[j]));
        QCOMPARE(w.edtTotal1st->text(), QStringLiteral("10.0"));
        saveShot(&w, "oscillogram-mirrored");
    }

    void emptyFieldsWhereNothingCanBeComputed() {
        Harness h;
        // No recommended value: converted and percentage stay empty.
        TFormViewData a(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob(), 25.5, 0));
        QCOMPARE(a.edtConverted->text(), QString());
        QCOMPARE(a.edtPercent->text(), QString());
        QCOMPARE(a.edtResistive->text(), QStringLiteral("12.3"));

        // A flat probe channel: its percentage is empty, never "inf" or "nan".
        Waveforms flat;
        flat.current = wave(3200, 160);
        flat.probe.fill(32768.0F);
        TFormViewData b(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(encodeMeasurements(flat)));
        QCOMPARE(b.edtProbe1st->text(), QStringLiteral("0.0"));
        QCOMPARE(b.edtProbe3rd->text(), QString());

        // No measurement: no harmonics, no curves.
        TFormViewData c(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), std::nullopt);
        QCOMPARE(c.edtTotal1st->text(), QString());
        QCOMPARE(c.chartTotal->curve->count(), 0);

        // A frequency the analysis refuses is told, and the stored values still shown.
        auto odd = arrester(10200001, "AB", "T1", "R");
        odd.frequency = 55;
        TFormViewData d(h.context, nullptr, odd, reading(knownBlob()));
        QCOMPARE(d.analysisError(), QStringLiteral("error period"));
        QCOMPARE(d.edtTotal1st->text(), QString());
        QCOMPARE(d.edtConverted->text(), QStringLiteral("25.5"));
    }

    void previewWritesBothPanelPicturesFirst() {
        Harness h;
        TFormViewData w(h.context, nullptr, arrester(10200001, "AB", "T1", "R"), reading(knownBlob()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        onModal([](QWidget* preview) { preview->close(); });
        w.Preview1->trigger();
        QVERIFY(QFile::exists(h.dir.filePath(QStringLiteral("Total.bmp"))));
        QVERIFY(QFile::exists(h.dir.filePath(QStringLiteral("Probe.bmp"))));
        const QImage total(h.dir.filePath(QStringLiteral("Total.bmp")));
        QVERIFY(!total.isNull());
        QVERIFY(total.width() >= w.pnlTotal->width() - 2);
    }
};

QTEST_MAIN(OscillogramWindowTest)
#include "OscillogramWindowTest.moc"
