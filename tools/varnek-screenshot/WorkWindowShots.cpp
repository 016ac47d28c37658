#include "WorkWindowShots.h"

#include "Shots.h"

#include "admin/Arresterform.h"
#include "admin/Fleetserverform.h"
#include "admin/Reevaluateform.h"
#include "mail/Mailform.h"
#include "widgets/AppContext.h"
#include "base/ProgramSettings.h"
#include "transceiver/ByteStream.h"
#include "transceiver/SetupTransferState.h"
#include "transceiver/ui/Recvform.h"
#include "transceiver/ui/Setupform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QThread>

using namespace varnek;
using namespace varnek::shots;

namespace {

// Enters a list and picks an entry in it, as the user does with the keyboard.
bool enterAndChoose(QComboBox* combo, const QString& text) {
    combo->setFocus(Qt::TabFocusReason);
    settle();
    return choose(combo, text);
}

// The simulator on a pseudo-terminal for as long as the object lives; it prints its device first.
class Simulator {
public:
    Simulator(const QString& program, const QString& state) {
        process_.start(program, {QStringLiteral("--state"), state});
        if (!process_.waitForStarted(10000)) return;
        const QDeadlineTimer deadline(20000);
        while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() == QProcess::Running)
            process_.waitForReadyRead(200);
        if (process_.canReadLine()) device_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~Simulator() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& device() const { return device_; }

private:
    QProcess process_;
    QString device_;
};

bool shootReceive(const AppContext& context, const QString& out, const QString& simulator, const QString& state) {
    // The simulator's state changes when it sends; the demo's own file stays as it is.
    const QString copy = QDir(out).filePath(QStringLiteral(".sim-state.json"));
    QFile::remove(copy);
    if (!QFile::copy(state, copy)) {
        QTextStream(stderr) << "cannot copy the simulator state " << state << '\n';
        return false;
    }
    Simulator sim(simulator, copy);
    if (sim.device().isEmpty()) {
        QTextStream(stderr) << "the transceiver simulator " << simulator << " did not start\n";
        return false;
    }
    context.settings->setOverride(ProgramSettings::kTransceiverPort, sim.device());
    bool ok = true;
    {
        TFormRecv receive(context, nullptr);
        receive.show();
        settle();
        receive.btnRequest->click();
        // The dialogue runs in a nested loop; it is over when the button takes clicks again.
        const QDeadlineTimer deadline(60000);
        while (!receive.btnRequest->isEnabled() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        if (auto* grid = receive.findChild<QTableView*>(); grid && grid->model() && grid->model()->rowCount() > 0)
            grid->selectRow(0);
        ok = save(receive, out, QStringLiteral("receive-window"));
    }
    QFile::remove(copy);
    return ok;
}

}  // namespace

bool shootWorkWindows(const AppContext& context, const QString& out, const QString& station, const QString& pos,
                      const QString& phase, const QString& simulator, const QString& simulatorState) {
    bool ok = true;
    {
        admin::TFormArrester window(context, nullptr);
        window.show();
        settle();
        if (!enterAndChoose(window.ComboStation, station) || !enterAndChoose(window.ComboPos, pos) ||
            !enterAndChoose(window.ComboPhase, phase))
            return false;
        window.ComboSerial->setFocus(Qt::TabFocusReason);
        ok &= save(window, out, QStringLiteral("administration-window"));
    }
    {
        setup::SetupTransferState transfer;
        setup::TFormSetup window(context, transfer, nullptr);
        window.show();
        settle();
        if (!enterAndChoose(window.ComboBox1, station)) return false;
        window.btnAddAllSta->click();
        settle();
        ok &= save(window, out, QStringLiteral("setup-window"));
    }
    {
        // The mail window as a user of a hosted mail server fills it in; the settings file of
        // the picture is a scratch one, so no user's settings are read or written.
        QTemporaryDir scratch;
        const reports::MailedReport report{QStringLiteral("report.htm"), QStringLiteral("harm1_10510123_03-17-200414-05-09.bmp"),
                                           QStringLiteral("harm3_10510123_03-17-200414-05-09.bmp"), 10510123,
                                           QDateTime(QDate(2004, 3, 17), QTime(14, 5, 9))};
        mail::TMailSetupForm window(nullptr, context, mail::MailSettingsStore::atFile(scratch.filePath(QStringLiteral("mail.ini"))),
                                    report);
        window.txtHost->setText(QStringLiteral("mail.utility.example"));
        window.txtUserId->setText(QStringLiteral("substation-pc"));
        window.txtFromAddress->setText(QStringLiteral("substation-pc@utility.example"));
        window.txtFromName->setText(QStringLiteral("Millbrook substation"));
        window.txtToAddress->setText(QStringLiteral("asset-management@utility.example"));
        window.txtSubject->setText(QStringLiteral("Leakage current report"));
        window.txtPort->setText(QStringLiteral("587"));
        ok &= choose(window.cmbSecurity, QStringLiteral("STARTTLS"));
        ok &= save(window, out, QStringLiteral("mail-window"));
    }
    {
        // The fleet server dialog filled in for a utility's server; its settings are scratch ones.
        QTemporaryDir scratch;
        ProgramSettings settings(std::make_unique<QSettings>(scratch.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
                                 QString());
        settings.setValue(ProgramSettings::kFleetServerConnection,
                          QStringLiteral("host=fleet.utility.example port=5432 dbname=fleet user=field_north sslmode=verify-full"));
        admin::TFormFleetServer window(nullptr, settings, {});
        window.lblResult->setText(QStringLiteral("The fleet server answers, the login is right and the fleet schema is there (version 1)."));
        ok &= save(window, out, QStringLiteral("fleet-server"));
    }
    {
        // The re-evaluation's dry run on the demo data, whose readings do not say which maker data
        // evaluated them, so only with them taken too. Nothing is applied.
        admin::TFormReevaluate window(context, nullptr);
        window.show();
        const auto untilChecked = [&window] {
            const QDeadlineTimer deadline(60000);
            while (window.running() && !deadline.hasExpired()) {
                QApplication::processEvents();
                QThread::msleep(10);
            }
            return !window.running();
        };
        ok &= untilChecked();
        window.chkUnknown->click();
        ok &= untilChecked();
        ok &= save(window, out, QStringLiteral("reevaluate-window"));
    }
    if (!simulator.isEmpty()) ok &= shootReceive(context, out, simulator, simulatorState);
    return ok;
}
