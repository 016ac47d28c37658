// varnek-cli setup [--port DEVICE] SERIAL...: prepares the transceiver for a campaign from the
// command line, the way the setup window does it when the user adds those sensors one by one and
// sends the list, answering Yes to the transfer and No to the printed list.

#include "Cli.h"

#include "base/ProgramSettings.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/SetupSession.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/SetupTransfer.h"
#include "transceiver/UsbFtdi.h"

namespace varnek::cli {

namespace {

// Says on the error stream what the window would say in a message box; answers the two
// questions of sending.
class CommandLinePrompter : public Prompter {
public:
    explicit CommandLinePrompter(QTextStream& err) : err_(err) {}

    Button answer(const Question& question) override {
        const QString& text = question.text;
        const std::vector<Button>& buttons = question.buttons;
        if (text == setup::kTransferQuestion) return Button::Yes;
        if (text == setup::kPrintQuestion) return Button::No;
        err_ << "varnek-cli: setup: " << text << '\n';
        err_.flush();
        return buttons.empty() ? Button::None : buttons.front();
    }

private:
    QTextStream& err_;
};

std::unique_ptr<ByteStream> transceiverPort(const CommandEnv& env, const QString* port) {
    if (port) return makeSerialPortStream(*port);
    const auto settings = ProgramSettings::forUser(env.paths.defaultSettingsFile);
    return makeSerialPortStream(*settings);
}

}  // namespace

int setupCommand(CommandEnv& env) {
    QString port;
    bool portGiven = false;
    QStringList serials;
    for (int i = 0; i < env.args.size(); ++i) {
        const QString& a = env.args.at(i);
        if (a == QStringLiteral("--port") && i + 1 < env.args.size()) {
            port = env.args.at(++i);
            portGiven = true;
        } else if (a.startsWith(QStringLiteral("--"))) {
            env.err << "varnek-cli: setup: unexpected argument " << a << '\n';
            return kUsage;
        } else {
            serials << a;
        }
    }
    if (serials.isEmpty()) {
        env.err << "varnek-cli: setup: give the serial numbers of the sensors (see varnek-cli --help)\n";
        return kUsage;
    }

    auto database = db::Database::open(env.paths.lcmdataDir);
    CommandLinePrompter prompter(env.err);
    setup::SetupSession session(*database, prompter);
    std::vector<setup::SetupArrester> arresters;
    for (const QString& serial : serials) {
        bool ok = false;
        const std::int64_t id = serial.toLongLong(&ok);
        const auto arrester = ok ? session.query().arrester(id) : std::nullopt;
        if (!arrester) {
            env.err << "varnek-cli: setup: no registered sensor " << serial << '\n';
            return kFailed;
        }
        arresters.push_back(*arrester);
    }
    for (const setup::SetupArrester& a : arresters) session.addArrester(a);

    USB_ftdi link(transceiverPort(env, portGiven ? &port : nullptr));
    // A process of its own: the entry position starts at 0, as in a freshly started program.
    setup::SetupTransferState state;
    setup::SetupProgress progress;
    setup::SetupTransfer transfer(link, prompter, state, progress);
    const QStringList entries = session.list().entries();
    transfer.acknowledged = [&env, &entries](int index, const QString& entry) {
        env.out << "entry " << index + 1 << "/" << entries.size() << " accepted: " << entry << '\n';
        env.out.flush();
    };
    return transfer.send(entries) == setup::SendResult::Completed ? kOk : kFailed;
}

}  // namespace varnek::cli
