// tavo-adserver: the reference ad server of the ad component.

#include "AdCatalog.h"
#include "AdServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>

namespace {

// Points at the server only between a successful start and the end of run(), so a signal outside
// that window does nothing.
AdServer* runningServer = nullptr;

// Ignores the signal number: SIGINT and SIGTERM both stop the server the same way.
void stopOnSignal(int)
{
    if (runningServer)
        runningServer->stop();
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts for the banner pictures need a GUI application; no display is used.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before parsing because process() reads the arguments from the application and exits
    // on --help or an option error.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavo-adserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the ad component's icons and strings tables and logs "
                                                    "every request as one JSON line."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8642)."),
                                        QStringLiteral("PORT"), QStringLiteral("8642"));
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                        QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Append the request log to FILE."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption stdoutOption(QStringLiteral("log-stdout"),
                                          QStringLiteral("Write the request log to standard output too."));
    const QCommandLineOption failOption(
        QStringLiteral("fail-mode"),
        QStringLiteral("Make the ad endpoint fail on purpose: none, status:CODE, delay:SECONDS, malformed, empty, "
                       "not-an-object, incomplete, bad-image (default none; /control/fail-mode?mode=MODE changes it)."),
        QStringLiteral("MODE"), QStringLiteral("none"));
    const QCommandLineOption storeHostsOption(
        QStringLiteral("store-hosts"),
        QStringLiteral("The five store host names: main, second, ax-second, ax-main, affiliate (default "
                       "TAVO_STORE_HOSTS or 127.0.0.2,...,127.0.0.6); IPv4 addresses are listened on too."),
        QStringLiteral("HOSTS"));
    const QCommandLineOption adsOption(
        QStringLiteral("ads"),
        QStringLiteral("Serve only these ads, in turn: catalog ids, comma-separated (e.g. boing-studio or "
                       "drum-lessons,boing-hotline; default every ad)."),
        QStringLiteral("IDS"));
    parser.addOptions({portOption, hostOption, logOption, stdoutOption, failOption, storeHostsOption, adsOption});
    parser.process(app);

    // toInt reports failure for text that is not a whole number; 0 passes the range check, and the
    // startup message prints server.port(), not this value.
    bool validPort = false;
    const int port = parser.value(portOption).toInt(&validPort);
    if (!validPort || port < 0 || port > 65535) {
        std::fprintf(stderr, "tavo-adserver: bad port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    AdServer::Options options;
    options.host = parser.value(hostOption).toStdString();
    options.port = port;
    options.logPath = parser.value(logOption);
    options.logToStandardOutput = parser.isSet(stdoutOption);
    // Usage errors exit with 2 before anything listens; a failed start exits with 1.
    const std::optional<FailureMode::Mode> failMode = FailureMode::parse(parser.value(failOption));
    if (!failMode) {
        std::fprintf(stderr, "tavo-adserver: bad fail mode %s\n", qPrintable(parser.value(failOption)));
        return 2;
    }
    options.failMode = *failMode;
    // Without the option, options.storeHosts keeps the value AdServer::Options gives it.
    if (parser.isSet(storeHostsOption)) {
        const std::optional<StoreHostTable> hosts = StoreHostTable::parse(parser.value(storeHostsOption));
        if (!hosts) {
            std::fprintf(stderr, "tavo-adserver: --store-hosts needs five comma-separated names\n");
            return 2;
        }
        options.storeHosts = *hosts;
    }

    if (parser.isSet(adsOption)) {
        // SkipEmptyParts drops empty items, so "a,,b" names two ids and "," names none; the list
        // is checked against a separate AdCatalog so a bad list stops here rather than after the
        // server starts.
        options.ads = parser.value(adsOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!AdCatalog().rotateOnly(options.ads)) {
            std::fprintf(stderr, "tavo-adserver: --ads names no ad or an unknown one: %s\n",
                         qPrintable(parser.value(adsOption)));
            return 2;
        }
    }

    AdServer server(options);
    QString error;
    // start() reports why it failed through error, which is printed as is.
    if (!server.start(&error)) {
        std::fprintf(stderr, "tavo-adserver: %s\n", qPrintable(error));
        return 1;
    }
    // The handlers are installed only after the pointer is set, so stopOnSignal never sees a
    // server that has not started.
    runningServer = &server;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    std::fprintf(stderr, "tavo-adserver: serving on http://%s:%d\n", options.host.c_str(), server.port());
    // Each store host address is printed with the same port as the main address.
    for (const std::string& address : server.storeHostAddresses())
        std::fprintf(stderr, "tavo-adserver: answering as a store host on http://%s:%d\n", address.c_str(),
                     server.port());
    // Blocks until stop() ends it; the pointer is cleared before server is destroyed, and a signal
    // stop still exits with 0.
    server.run();
    runningServer = nullptr;
    return 0;
}
