// The names the save dialogs suggest, and the folders they start in.
#include "ReportFixture.h"

#include "base/ProgramSettings.h"
#include "base/SaveLocations.h"
#include "reports/SaveNames.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace varnek::reports {
namespace {

using test::arrester;
using test::leakageInput;
using test::surgeInput;

// Each input here differs from the plain one in one respect: no arrester, a station and position
// holding a blank, a slash and a colon, or an emptied resistive list. The expected names show the
// pattern leakage-station-pos-R-date.suffix. Without an arrester the station part goes. Without a
// reading the date goes. An empty suffix leaves no dot. Blanks and separators become underscores.
// The resistive and total inputs are named after the newest day of their own list (19th against
// 18th).
TEST(SaveNames, ArresterAndDayOfTheNewestMeasurementSaved) {
    db::ArresterRecord odd = arrester();
    odd.station = QStringLiteral("Mill brook/North");
    odd.pos = QStringLiteral("T2:a");
    LeakageReportInput noArrester = leakageInput(true);
    noArrester.arrester.reset();
    LeakageReportInput oddStation = leakageInput(false);
    oddStation.arrester = odd;
    LeakageReportInput empty = leakageInput(true);
    empty.resistiveRows.clear();
    const struct {
        const char* what;
        QString name;
        const char* expected;
    } cases[] = {
        {"resistive: its newest reading", leakageFileName(leakageInput(true), QStringLiteral("pdf")), "leakage-Oslo-T1-R-2004-03-19.pdf"},
        {"total: its own newest reading", leakageFileName(leakageInput(false), QStringLiteral("pdf")), "leakage-Oslo-T1-R-2004-03-18.pdf"},
        {"no suffix", leakageFileName(leakageInput(true), {}), "leakage-Oslo-T1-R-2004-03-19"},
        {"no arrester", leakageFileName(noArrester, QStringLiteral("html")), "leakage-2004-03-19.html"},
        {"no reading", leakageFileName(empty, QStringLiteral("html")), "leakage-Oslo-T1-R.html"},
        {"blanks and separators", leakageFileName(oddStation, QStringLiteral("pdf")), "leakage-Mill_brook_North-T2_a-R-2004-03-18.pdf"},
        {"measurement", measurementFileName({arrester(), leakageInput(true).resistiveRows[1], {}}, QStringLiteral("pdf")),
         "oscillogram-Oslo-T1-R-2004-03-18.pdf"},
        {"surges: the newest, not the last listed", surgeFileName(surgeInput(), {}), "surge-Oslo-T1-R-2004-03-21"},
    };
    // c.what is printed with a failure, so the failing case can be told apart from the others.
    for (const auto& c : cases) EXPECT_EQ(c.name, QString::fromLatin1(c.expected)) << c.what;
}

// The settings live in an ini file inside a temporary directory, so what the test remembers goes
// there and not into the user's own settings.
TEST(SaveLocations, StartInTheLastFolderOfTheKindElseDocuments) {
    QTemporaryDir dir;
    ProgramSettings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat), {});
    const SaveLocations locations(&settings);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected start folder follows the same rule as the code: Documents when it exists as a
    // folder, else the home folder.
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(locations.folder(SaveLocations::kPdf), fallback);

    const QString pdfs = dir.filePath(QStringLiteral("pdfs"));
    QDir().mkpath(pdfs);
    // remember is given a file path and keeps its folder; startPath then joins that folder with
    // the suggested name, so b.pdf lands in pdfs.
    locations.remember(SaveLocations::kPdf, QDir(pdfs).filePath(QStringLiteral("a.pdf")));
    EXPECT_EQ(locations.startPath(SaveLocations::kPdf, QStringLiteral("b.pdf")), QDir(pdfs).filePath(QStringLiteral("b.pdf")));
    // Each kind keeps its own folder; a folder removed since is not offered.
    EXPECT_EQ(locations.folder(SaveLocations::kCsv), fallback);
    // A new SaveLocations on the same settings still finds pdfs, which shows the folder is stored
    // in the settings and not only in the object.
    EXPECT_EQ(SaveLocations(&settings).folder(SaveLocations::kPdf), pdfs);
    QDir(pdfs).removeRecursively();
    // Once the folder is gone, the kind falls back to the default start folder.
    EXPECT_EQ(locations.folder(SaveLocations::kPdf), fallback);
}

}  // namespace
}  // namespace varnek::reports
