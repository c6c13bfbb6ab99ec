/*
 * Builds a one-off parser with the run options plus help and version, and returns text to print
 * only when help or version is asked for; otherwise the caller goes on to start the program.
 */
#include "Boing_CommandLine.h"

#include "platform/view/UnattendedRun.h"

#include <QCommandLineParser>
#include <QFileInfo>

QString Boing_CommandLine::versionLine()
{
    return QStringLiteral("boing %1\n").arg(QStringLiteral(BOING_VERSION));
}

std::optional<QString> Boing_CommandLine::informationFor(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Boing sound board. Without options it opens the board in a "
                                                    "window; the options below drive unattended runs."));
    UnattendedRun::addOptions(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Unknown or malformed options give nothing here, so the run reports them later.
    if (!parser.parse(arguments))
        return std::nullopt;
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Without a QCoreApplication (there is none yet) Qt cannot name the program.
        QString text = parser.helpText();
        // Without any arguments the placeholder is replaced by an empty string.
        text.replace(QStringLiteral("<executable_name>"), QFileInfo(arguments.value(0)).fileName());
        return text;
    }
    if (parser.isSet(version))
        return versionLine();
    return std::nullopt;
}
