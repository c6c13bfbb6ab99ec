/*
 * Holds the process-wide bundle values. readBundle fills them at construction, and resetForTesting
 * refills them in place, so references handed out earlier see the new values.
 */
#include "TavoAppData.h"

#include "platform/core/Bundle.h"

TavoAppData& TavoAppData::sharedAppData()
{
    // Never deleted, so the returned reference stays valid through shutdown.
    static TavoAppData* const appData = new TavoAppData; // lives as long as the process
    return *appData;
}

TavoAppData::TavoAppData()
{
    readBundle();
}

void TavoAppData::resetForTesting()
{
    sharedAppData().readBundle();
}

void TavoAppData::readBundle()
{
    const Bundle& bundle = Bundle::main();
    m_bundleDisplayName = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName"));
    m_bundleName = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    m_bundleIdentifier = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier"));
}
