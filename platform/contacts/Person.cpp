/*
 * Derives an entry's shown name; trimming drops the space left when one name part is empty.
 */
#include "Person.h"

#include <QStringList>

QString Person::displayName() const
{
    if (kind == Kind::Organization)
        return organization;
    const QString name = QStringList({firstName, lastName}).join(QLatin1Char(' ')).trimmed();
    return name.isEmpty() ? organization : name;
}
