#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What boing answers on the command line without starting: its usage
// (--help, -h) and its version (--version, -v). Both are read before any
// window exists, so they work without a display.
class Boing_CommandLine {
public:
    // "boing 0.1.0": the program's name and the project's version.
    static QString versionLine();
    // The text to print (on standard output, then exit with status 0), or
    // nothing when the arguments ask for a run; mistakes in them are left
    // to the run, which reports them with the usage.
    static std::optional<QString> informationFor(const QStringList& arguments);
};
