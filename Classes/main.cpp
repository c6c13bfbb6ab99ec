#include "Boing_AppDelegate.h"
#include "Boing_CommandLine.h"
#include "Boing_ViewController.h"

#include "platform/view/Application.h"
#include "platform/view/InterfaceFile.h"

#include <QFileInfo>

#include <cstdio>

namespace {
// The folder of the running program, its links resolved (no Qt application
// exists yet to ask).
QString executableDirectory(const char* argv0)
{
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        program = QFileInfo(QString::fromLocal8Bit(argv0)).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}
}

// --help and --version are answered first, without a window. Otherwise the
// platform gets the program's settings, the interface file's classes are
// made known, then the application loop runs.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> information = Boing_CommandLine::informationFor(arguments)) {
        std::fputs(qPrintable(*information), stdout);
        return 0;
    }
    Boing_AppDelegate::configurePlatformFromEnvironment(executableDirectory(argv[0]));
    InterfaceFile::registerClass<Boing_AppDelegate>(QStringLiteral("Boing_AppDelegate"));
    InterfaceFile::registerClass<Boing_ViewController>(QStringLiteral("Boing_ViewController"));
    return Application::main(argc, argv);
}
