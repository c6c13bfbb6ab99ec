// tavo-adserver: the reference ad server of the ad component.

#include "AdServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

AdServer* runningServer = nullptr;

void stopOnSignal(int)
{
    if (runningServer)
        runningServer->stop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    parser.addOptions({portOption, hostOption, logOption, stdoutOption});
    parser.process(app);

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

    AdServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "tavo-adserver: %s\n", qPrintable(error));
        return 1;
    }
    runningServer = &server;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    std::fprintf(stderr, "tavo-adserver: serving on http://%s:%d\n", options.host.c_str(), server.port());
    server.run();
    runningServer = nullptr;
    return 0;
}
