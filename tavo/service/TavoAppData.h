#pragma once

#include <QString>

#include <optional>

// Three facts about the application that shows the ads, read once from the
// main bundle's information file. A key the file does not hold (or holds as
// no string) leaves its value absent.
//
// The single instance lives as long as the process; it is read-only after
// creation and may be read from any thread.
class TavoAppData {
public:
    static TavoAppData& sharedAppData();

    // Reads the three values anew from the main bundle. For tests.
    static void resetForTesting();

    const std::optional<QString>& bundleDisplayName() const { return m_bundleDisplayName; }
    const std::optional<QString>& bundleName() const { return m_bundleName; }
    const std::optional<QString>& bundleIdentifier() const { return m_bundleIdentifier; }

    TavoAppData(const TavoAppData&) = delete;
    TavoAppData& operator=(const TavoAppData&) = delete;

private:
    TavoAppData();
    void readBundle();

    std::optional<QString> m_bundleDisplayName;
    std::optional<QString> m_bundleName;
    std::optional<QString> m_bundleIdentifier;
};
