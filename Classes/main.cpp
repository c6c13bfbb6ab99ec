#include "Boing_AppDelegate.h"
#include "Boing_ViewController.h"

#include "platform/view/Application.h"
#include "platform/view/InterfaceFile.h"

// The interface file names the application's classes; they are made known
// here, then the application loop runs.
int main(int argc, char** argv)
{
    InterfaceFile::registerClass<Boing_AppDelegate>(QStringLiteral("Boing_AppDelegate"));
    InterfaceFile::registerClass<Boing_ViewController>(QStringLiteral("Boing_ViewController"));
    return Application::main(argc, argv);
}
