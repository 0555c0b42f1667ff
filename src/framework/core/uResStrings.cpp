#include "uResStrings.h"

#include <QCoreApplication>

QString ResStr(const char *key, const char *german)
{
    // Qt hands the source text back unchanged when no translator knows it.
    const QString translated = QCoreApplication::translate(ResStrContext, key);
    if (translated.isEmpty() || translated == QLatin1String(key))
        return QString::fromUtf8(german);
    return translated;
}
