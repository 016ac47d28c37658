// receive [--port DEVICE] [--save] [--note TEXT] [--pc-time-on-bad-timestamp]
//
// The receive window's dialogue without the window: the grid's rows go to standard output, one
// line per sensor with its six cells separated by tabs; what the window would show in a message
// box goes to standard error. The questions are answered from the options.

#include "Cli.h"

#include "base/ProgramSettings.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "evaluation/ReadingSaving.h"
#include "transceiver/ReceiveSession.h"
#include "transceiver/SerialPortStream.h"

#include <algorithm>

namespace varnek::cli {

namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Information: return QStringLiteral("information");
    case Kind::Warning: return QStringLiteral("warning");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Confirmation: return QStringLiteral("confirmation");
    case Kind::Plain: return QStringLiteral("message");
    }
    return {};
}

QString buttonName(Button button) {
    switch (button) {
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    case Button::Cancel: return QStringLiteral("Cancel");
    default: return QStringLiteral("OK");
    }
}

bool offers(const std::vector<Button>& buttons, Button b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

// Answers as the options say and writes every message to standard error. The only Yes/No
// question of the evaluation is about a broken time stamp; the only one with Cancel is the
// save question, which the --save option has answered already. A voltage out of range is
// confirmed with OK, which abandons the reading.
class OptionPrompter : public Prompter {
public:
    OptionPrompter(QTextStream& err, bool pcTimeOnBadTimestamp) : err_(err), pcTime_(pcTimeOnBadTimestamp) {}

    Button answer(const Question& question) override {
        const std::vector<Button>& buttons = question.buttons;
        Button answer = buttons.empty() ? Button::None : buttons.front();
        if (offers(buttons, Button::Cancel) && offers(buttons, Button::Yes))
            answer = Button::Yes;
        else if (offers(buttons, Button::Yes) && offers(buttons, Button::No))
            answer = pcTime_ ? Button::Yes : Button::No;
        else if (offers(buttons, Button::Ok))
            answer = Button::Ok;
        QString line = question.text;
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        err_ << "varnek-cli: receive: " << kindName(question.kind) << ": " << line.trimmed();
        if (buttons.size() > 1) err_ << " [" << buttonName(answer) << "]";
        err_ << '\n';
        err_.flush();
        return answer;
    }

private:
    QTextStream& err_;
    bool pcTime_;
};

// The texts the receive window shows for `row`.
QStringList shownCells(const ReceiveGridRow& row) {
    QStringList cells;
    for (int column = 0; column < ReceiveGridRow::kColumnCount; ++column)
        cells << ReceiveGridModel::cellText(row, column);
    return cells;
}

bool isBlank(const QStringList& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); });
}

}  // namespace

int receiveCommand(CommandEnv& env) {
    QString port;
    QString note;
    bool save = false;
    bool pcTime = false;
    QStringList args = env.args;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QStringLiteral("--save")) {
            save = true;
        } else if (a == QStringLiteral("--pc-time-on-bad-timestamp")) {
            pcTime = true;
        } else if (a == QStringLiteral("--port") && !args.isEmpty()) {
            port = args.takeFirst();
        } else if (a == QStringLiteral("--note") && !args.isEmpty()) {
            note = args.takeFirst();
        } else {
            env.err << "varnek-cli: receive: unexpected argument " << a << '\n';
            return kUsage;
        }
    }
    if (note.size() > kNoteMaxLength) {
        env.err << "varnek-cli: receive: a note holds at most " << kNoteMaxLength << " characters\n";
        return kUsage;
    }

    auto settings = ProgramSettings::forUser(env.paths.defaultSettingsFile);
    if (port.isEmpty()) port = settings->value(ProgramSettings::kTransceiverPort).toString();
    auto database = db::Database::open(env.paths.lcmdataDir);
    OptionPrompter prompter(env.err, pcTime);
    ReceiveSession session(*database, makeSerialPortStream(port),
                           manufacturerFile(env.paths.manufacturerFile(), *settings), prompter);

    const ReceiveOutcome outcome = session.request();
    for (const ReceiveGridRow& row : session.grid().rows()) {
        const QStringList cells = shownCells(row);
        if (isBlank(cells)) continue;
        env.out << cells.join(QLatin1Char('\t')) << '\n';
    }
    env.out.flush();
    // Only a complete download is saved; the transceiver still holds the readings otherwise.
    if (outcome != ReceiveOutcome::Finished) return kFailed;

    std::vector<int> rows;
    for (std::size_t i = 0; i < session.grid().rows().size(); ++i)
        // A row with nothing received in order has nothing to save; Save would only take it off the grid.
        if (session.grid().rows()[i].anythingToSave()) rows.push_back(static_cast<int>(i));
    if (save && !rows.empty()) {
        const MeasurementSaveOutcome saved = session.save(rows, note);
        if (!saved.failure.isEmpty()) {
            env.err << "varnek-cli: receive: saving stopped: " << saved.failure << '\n';
            return kFailed;
        }
    }
    return kOk;
}

}  // namespace varnek::cli
