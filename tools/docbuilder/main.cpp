// varnek-docbuilder: renders one product document from HTML to PDF.
//
//   varnek-docbuilder [--stylesheet FILE] [--title TEXT] [--author TEXT] [--define NAME=VALUE]...
//                     INPUT.html OUTPUT.pdf
//
// Every "@NAME@" in the input is replaced by the value given with --define, so the documents
// can name the version they belong to. It needs a QGuiApplication for fonts; run it with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include "PdfBookWriter.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Reads the whole file and decodes it as UTF-8; returns false only when the file cannot be opened,
// and then leaves `*text` as it was, so an unread stylesheet stays the empty string.
bool readText(const QString& path, QString* text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *text = QString::fromUtf8(file.readAll());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnek-docbuilder"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders an HTML document to a PDF book."));
    parser.addHelpOption();
    const QCommandLineOption styleOption(QStringLiteral("stylesheet"), QStringLiteral("Default CSS file."),
                                         QStringLiteral("file"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("Document title."),
                                         QStringLiteral("text"));
    const QCommandLineOption authorOption(QStringLiteral("author"), QStringLiteral("Document author."),
                                          QStringLiteral("text"));
    const QCommandLineOption defineOption(QStringLiteral("define"), QStringLiteral("Replace @NAME@ by VALUE."),
                                          QStringLiteral("NAME=VALUE"));
    parser.addOptions({styleOption, titleOption, authorOption, defineOption});
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("HTML source."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PDF to write."));
    // QCommandLineParser::process prints the help and exits on --help, and reports and exits on an
    // unknown option or a missing option value, so only well-formed options reach the checks
    // below.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Exactly one input and one output are required; any other count is wrong usage and exits with
    // 2.
    if (args.size() != 2) {
        err << "usage: varnek-docbuilder [options] INPUT.html OUTPUT.pdf\n";
        return 2;
    }

    QString html;
    if (!readText(args[0], &html)) {
        err << "varnek-docbuilder: cannot read " << args[0] << "\n";
        return 1;
    }
    QString css;
    // The stylesheet is read only when --stylesheet is given; otherwise `css` stays empty and the
    // writer gets no default CSS.
    if (parser.isSet(styleOption) && !readText(parser.value(styleOption), &css)) {
        err << "varnek-docbuilder: cannot read " << parser.value(styleOption) << "\n";
        return 1;
    }
    // Defines are applied one after another in the order given, each replacing every occurrence,
    // so text put in by an earlier value can still be replaced by a later define.
    for (const QString& define : parser.values(defineOption)) {
        const qsizetype eq = define.indexOf(QLatin1Char('='));
        // indexOf gives -1 when there is no '=' and 0 for an empty name like "=x"; both are
        // rejected, while an empty value ("NAME=") is allowed and removes every "@NAME@".
        if (eq <= 0) {
            err << "varnek-docbuilder: --define needs NAME=VALUE, got " << define << "\n";
            return 2;
        }
        // Example: --define VERSION=2.4 gives eq = 7, name "VERSION", value "2.4", and each
        // "@VERSION@" becomes "2.4".
        html.replace(QLatin1Char('@') + define.left(eq) + QLatin1Char('@'), define.mid(eq + 1));
    }

    varnek::docbuilder::PdfBookWriter::Options options;
    options.title = parser.value(titleOption);
    options.author = parser.value(authorOption);
    options.styleSheet = css;
    options.baseUrl = QUrl::fromLocalFile(QFileInfo(args[0]).absolutePath() + QLatin1Char('/'));
    varnek::docbuilder::PdfBookWriter writer(options);
    QString error;
    // Only a write failure exits with 1 here; its reason is printed after the program name.
    if (!writer.write(html, args[1], &error)) {
        err << "varnek-docbuilder: " << error << "\n";
        return 1;
    }
    return 0;
}
