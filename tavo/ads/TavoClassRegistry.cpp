/*
 * Keeps a process-wide set of names, created on first use, which registering adds to and
 * unregistering removes from; registering a name twice stores it once, and removing an absent name
 * changes nothing.
 */
#include "TavoClassRegistry.h"

#include <QSet>

namespace {

QSet<QString>& registeredNames()
{
    static QSet<QString> names;
    return names;
}

} // namespace

void TavoClassRegistry::registerClassNamed(const QString& name)
{
    registeredNames().insert(name);
}

void TavoClassRegistry::unregisterClassNamed(const QString& name)
{
    registeredNames().remove(name);
}

bool TavoClassRegistry::isClassPresent(const QString& name)
{
    return registeredNames().contains(name);
}
