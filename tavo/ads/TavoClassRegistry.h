#pragma once

#include <QString>

// The classes that the ad request asks about by name (other ad libraries
// linked into the same application, such as "ARRollerView" or
// "TapjoyConnect"). C++ cannot look a class up by its name, so a library
// that wants to be seen registers its name here; every other name is absent.
// Main thread only.
class TavoClassRegistry {
public:
    static void registerClassNamed(const QString& name);
    static void unregisterClassNamed(const QString& name);
    static bool isClassPresent(const QString& name);
};
