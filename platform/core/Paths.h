#pragma once

#include <QString>

// Where the application keeps its files.
class Paths {
public:
    // The documents directory: the folder given to setDocumentsDirectory(),
    // else the application's data folder (QStandardPaths::AppDataLocation).
    // The folder is not created here; whoever writes below it creates what
    // it needs.
    static QString documentsDirectory();

    // Sets the documents directory for the rest of the process (the program
    // at start, tests); an empty path goes back to the default. Returns the
    // folder it replaces (empty for the default).
    static QString setDocumentsDirectory(const QString& path);
};
