/*
 * Assembles a command's --help and --version texts and its one-line error messages. synopsis,
 * entry and note only append, so they must all be called before helpText. Sections keep the order
 * in which their titles first appear, and entries keep the order of their calls. helpText lays out
 * the usage lines, the wrapped purpose, each section with its descriptions in one shared column,
 * and then the notes.
 */
#include "app/CommandLine.h"

#include "base/AppVersion.h"

#include <algorithm>

namespace varnek {

namespace {

constexpr int kWidth = 79;
constexpr int kIndent = 2;
constexpr int kMaxTermColumn = 30;

// `text` broken at spaces into lines of at most `width` characters (a longer word stays whole).
QStringList wrapped(const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // With width 10, "aa bb cc dd" gives "aa bb cc" (8 characters) and then "dd", since 8 + 1
        // + 2 = 11 exceeds 10; a word longer than the width is put on a line of its own.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

// Each \r and \n becomes a space, so a message containing them still prints as one line.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

}  // namespace

CommandLine::CommandLine(QString command, QString purpose) : command_(std::move(command)), purpose_(std::move(purpose)) {}

CommandLine& CommandLine::synopsis(const QString& arguments) {
    synopses_ << arguments;
    return *this;
}

CommandLine& CommandLine::entry(const QString& section, const QString& term, const QString& text) {
    for (auto& [title, entries] : sections_) {
        if (title == section) {
            entries.emplace_back(term, text);
            return *this;
        }
    }
    sections_.push_back({section, {{term, text}}});
    return *this;
}

CommandLine& CommandLine::note(const QString& paragraph) {
    notes_ << paragraph;
    return *this;
}

QString CommandLine::helpText() const {
    // Works on a copy, so the --help and --version entries exist only in this text; calling
    // helpText twice does not list them twice.
    auto sections = sections_;
    auto options = std::find_if(sections.begin(), sections.end(), [](const auto& s) { return s.first == "Options"; });
    if (options == sections.end()) {
        sections.push_back({QStringLiteral("Options"), {}});
        options = sections.end() - 1;
    }
    options->second.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("show this help and exit"));
    options->second.emplace_back(QStringLiteral("    --version"), QStringLiteral("show the version and exit"));

    QString text;
    const QString lead = QStringLiteral("Usage: ");
    // With no synopsis, the usage line is the bare command name.
    const QStringList synopses = synopses_.isEmpty() ? QStringList{QString()} : synopses_;
    // Later synopses are indented by the width of "Usage: " so that all the command names line up.
    for (int i = 0; i < synopses.size(); ++i)
        text += (i == 0 ? lead : QString(lead.size(), QLatin1Char(' '))) + command_ +
                (synopses[i].isEmpty() ? QString() : QStringLiteral(" ") + synopses[i]) + QLatin1Char('\n');
    for (const QString& line : wrapped(purpose_, kWidth)) text += line + QLatin1Char('\n');

    // One description column for all lists; a longer term gets a line of its own.
    int column = 0;
    // For the terms "-h, --help" (10 characters) and "sensors [--csv]" (15), the column is
    // max(2+10+2, 2+15+2) = 19; a 27-character term would need 31 and is skipped. If no term fits,
    // the column stays 0 and each description wraps at full width under its term.
    for (const auto& [title, entries] : sections)
        for (const auto& [term, description] : entries)
            if (kIndent + term.size() + 2 <= kMaxTermColumn) column = std::max(column, int(kIndent + term.size() + 2));
    const QString pad(column, QLatin1Char(' '));
    for (const auto& [title, entries] : sections) {
        text += QLatin1Char('\n') + title + QStringLiteral(":\n");
        for (const auto& [term, description] : entries) {
            const QString indented = QString(kIndent, QLatin1Char(' ')) + term;
            const QStringList lines = wrapped(description, kWidth - column);
            // The term stands alone when it has no description or is too wide for the column; its
            // description then starts on the next line, at the column.
            if (lines.isEmpty() || indented.size() + 2 > column) text += indented + QLatin1Char('\n');
            for (int i = 0; i < lines.size(); ++i) {
                const bool beside = i == 0 && indented.size() + 2 <= column;
                text += (beside ? indented.leftJustified(column) : pad) + lines[i] + QLatin1Char('\n');
            }
        }
    }
    for (const QString& paragraph : notes_) {
        text += QLatin1Char('\n');
        for (const QString& line : wrapped(paragraph, kWidth)) text += line + QLatin1Char('\n');
    }
    return text;
}

QString CommandLine::versionText() const {
    const AppVersion v = AppVersion::ofThisProgram();
    // Fills in the command name, the version and the company of the running program.
    return QStringLiteral("%1 (VARNEK II) %2\nCopyright (C) %3\n").arg(command_, v.version(), v.company);
}

QString CommandLine::usageError(const QString& problem) const {
    return QStringLiteral("%1: %2 (see %1 --help)\n").arg(command_, oneLine(problem));
}

QString CommandLine::error(const QString& text) const { return QStringLiteral("%1: %2\n").arg(command_, oneLine(text)); }

bool CommandLine::isHelp(const QString& argument) {
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

bool CommandLine::isVersion(const QString& argument) { return argument == QLatin1String("--version"); }

}  // namespace varnek
