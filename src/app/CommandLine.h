#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace varnek {

// The --help and --version texts of one command and the form of its error lines, so that the
// program and every tool answer alike (and the manual pages, made from --help, read alike):
//
//   Usage: varnek-cli [--data-dir DIR] COMMAND [ARGS]
//   <purpose>
//
//   Commands:
//     sensors [--csv]          list the registered sensors ...
//   Options:
//     --data-dir DIR           directory holding ...
//     -h, --help               show this help and exit
//         --version            show the version and exit
//
// Every error is one line on standard error: "<command>: <what is wrong>".
class CommandLine {
public:
    // Exit status of a wrong command line.
    static constexpr int kUsageStatus = 2;

    CommandLine(QString command, QString purpose);

    const QString& command() const { return command_; }

    // One way to call the command, without its name ("[--data-dir DIR] COMMAND [ARGS]").
    CommandLine& synopsis(const QString& arguments);
    // A titled list of entries ("Commands", "Options"); --help and --version are added to the
    // section named "Options" (made when missing).
    CommandLine& entry(const QString& section, const QString& term, const QString& text);
    // A paragraph after the lists.
    CommandLine& note(const QString& paragraph);

    QString helpText() const;
    // "<command> (VARNEK II) <version>" and the maker's line.
    QString versionText() const;
    // "<command>: <problem>" with a pointer to --help, one line.
    QString usageError(const QString& problem) const;
    // "<command>: <text>", one line (line breaks in `text` become spaces).
    QString error(const QString& text) const;

    static bool isHelp(const QString& argument);
    static bool isVersion(const QString& argument);

private:
    QString command_;
    QString purpose_;
    QStringList synopses_;
    std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> sections_;
    QStringList notes_;
};

}  // namespace varnek
