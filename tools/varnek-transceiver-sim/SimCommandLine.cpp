/*
 * Defines the simulator's command-line options with QCommandLineParser and carries the fault flags
 * into a SimFaults. Integer fault options are held in intFlags_ with a pointer to their SimFaults
 * member and the smallest value parse accepts. Boolean ones are held in boolFlags_ with their
 * member pointer. Construct first, then call parse, then read help, the paths and applyFaults;
 * applyFaults relies on parse having checked the numbers.
 */
#include "SimCommandLine.h"

namespace varnek::sim {

SimCommandLine::SimCommandLine()
    : help_(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")),
      version_(QStringLiteral("version"), QStringLiteral("Show the version.")),
      scenario_(QStringLiteral("scenario"), QStringLiteral("Readings and faults from a JSON scenario file."), QStringLiteral("FILE")),
      state_(QStringLiteral("state"),
             QStringLiteral("Setup list kept between runs (JSON). Without a scenario, readings are generated for it."),
             QStringLiteral("FILE")),
      log_(QStringLiteral("log"), QStringLiteral("Session log: frames in hex with their letters, PROTOCOL ERROR lines."),
           QStringLiteral("FILE")),
      dumpExpected_(QStringLiteral("dump-expected"),
                    QStringLiteral("Write what the PC should find per sensor (JSON); '-' prints it and exits."),
                    QStringLiteral("FILE")) {
    // Each entry pairs an option with the SimFaults member it sets and its minimum. "split" needs
    // at least 1; the others accept 0. The -1 values a scenario may give for silence, damaged
    // surge and flood cannot be set from here.
    intFlags_ = {
        {{QStringLiteral("silence-after"), QStringLiteral("Fall silent after N frames until the next G or R."), QStringLiteral("N")},
         &SimFaults::silenceAfterFrames, 0},
        {{QStringLiteral("damage-g"), QStringLiteral("Damage the checksum of the first N G replies."), QStringLiteral("N")},
         &SimFaults::damageGReplies, 0},
        {{QStringLiteral("damage-surge"), QStringLiteral("Send surge record K (0-based) of every sensor with a wrong checksum."),
          QStringLiteral("K")},
         &SimFaults::damageSurgeRecord, 0},
        {{QStringLiteral("garbage"), QStringLiteral("Write N noise bytes before every frame."), QStringLiteral("N")},
         &SimFaults::garbageBytes, 0},
        {{QStringLiteral("split"), QStringLiteral("Write in pieces of N bytes."), QStringLiteral("N")}, &SimFaults::splitBytes, 1},
        {{QStringLiteral("split-delay"), QStringLiteral("Pause between pieces, ms (default 5)."), QStringLiteral("MS")},
         &SimFaults::splitDelayMs, 0},
        {{QStringLiteral("busy"), QStringLiteral("Number of q replies before r (default 2)."), QStringLiteral("N")},
         &SimFaults::busyReplies, 0},
        {{QStringLiteral("flood-after"),
          QStringLiteral("After N frames, flood bytes without an end marker until the next G or R."), QStringLiteral("N")},
         &SimFaults::floodAfterFrames, 0},
    };
    // These take no value: giving the flag sets the member to true, and nothing here sets one to
    // false.
    boolFlags_ = {
        {{QStringLiteral("line-rate"), QStringLiteral("Pace output at 9600 baud (about 1.04 ms a byte).")}, &SimFaults::lineRate},
        {{QStringLiteral("coalesce"), QStringLiteral("Send all frames of one answer in one write.")}, &SimFaults::coalesce},
        {{QStringLiteral("stray-frames"), QStringLiteral("Send a frame with the unknown letter Z before every receive reply.")},
         &SimFaults::strayFrames},
        {{QStringLiteral("endless-surges"),
          QStringLiteral("Surge blocks never run out, and N is answered by a further + block.")},
         &SimFaults::endlessSurges},
    };
    parser_.setApplicationDescription(
        QStringLiteral("Plays the handheld transceiver over a pseudo-terminal.\n"
                       "The first line of output is the device path."));
    // All options must be registered before parse, and the parser is set up once here.
    parser_.addOptions({help_, version_, scenario_, state_, log_, dumpExpected_});
    for (const IntFlag& f : intFlags_) parser_.addOption(f.option);
    for (const BoolFlag& f : boolFlags_) parser_.addOption(f.option);
}

// Unknown options and missing values come back as the parser's errorText. Positional arguments are
// refused. Each integer given is checked against its minimum: "--split 0" and "--busy x" both
// fail. Help and version are only recorded, so the caller checks helpRequested and
// versionRequested.
bool SimCommandLine::parse(const QStringList& arguments, QString* error) {
    if (!parser_.parse(arguments)) {
        if (error) *error = parser_.errorText();
        return false;
    }
    if (!parser_.positionalArguments().isEmpty()) {
        if (error) *error = QStringLiteral("unexpected argument: %1").arg(parser_.positionalArguments().first());
        return false;
    }
    for (const IntFlag& f : intFlags_) {
        if (!parser_.isSet(f.option)) continue;
        bool ok = false;
        const int v = parser_.value(f.option).toInt(&ok);
        if (!ok || v < f.minimum) {
            // These integer options each have a single name, so first() is the long name shown as
            // --name.
            if (error) *error = QStringLiteral("--%1 needs a whole number of at least %2").arg(f.option.names().first()).arg(f.minimum);
            return false;
        }
    }
    return true;
}

bool SimCommandLine::helpRequested() const { return parser_.isSet(help_); }
bool SimCommandLine::versionRequested() const { return parser_.isSet(version_); }
QString SimCommandLine::helpText() const { return parser_.helpText(); }
// Empty when the option was not given.
QString SimCommandLine::scenarioPath() const { return parser_.value(scenario_); }
QString SimCommandLine::statePath() const { return parser_.value(state_); }
QString SimCommandLine::logPath() const { return parser_.value(log_); }
QString SimCommandLine::dumpExpectedPath() const { return parser_.value(dumpExpected_); }

// Only options given on the command line are written, so they override whatever faults held
// before, such as a scenario's settings. The unchecked toInt relies on parse having already
// validated each value.
void SimCommandLine::applyFaults(SimFaults& faults) const {
    for (const IntFlag& f : intFlags_) {
        if (parser_.isSet(f.option)) faults.*(f.field) = parser_.value(f.option).toInt();
    }
    for (const BoolFlag& f : boolFlags_) {
        if (parser_.isSet(f.option)) faults.*(f.field) = true;
    }
}

}  // namespace varnek::sim
