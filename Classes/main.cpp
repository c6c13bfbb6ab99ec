#include "Boing_AppDelegate.h"
#include "Boing_ViewController.h"

#include "platform/view/Application.h"
#include "platform/view/InterfaceFile.h"

// The platform gets the program's settings, the interface file's classes
// are made known, then the application loop runs.
int main(int argc, char** argv)
{
    Boing_AppDelegate::configurePlatformFromEnvironment();
    InterfaceFile::registerClass<Boing_AppDelegate>(QStringLiteral("Boing_AppDelegate"));
    InterfaceFile::registerClass<Boing_ViewController>(QStringLiteral("Boing_ViewController"));
    return Application::main(argc, argv);
}
