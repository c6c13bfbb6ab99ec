#pragma once

#include "HostileCase.h"

#include "ads/AdViewTest.h"
#include "ads/ViewPublisher.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoView.h"

#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// One ad view on the fixture server, through which hostile answers are
// played one ad cycle at a time: each case's answer is served, a fresh ad
// (or a click) runs into it, and the valid answers come back for the next.
class HostileTest : public AdViewTest {
public:
    // What one case did.
    struct Outcome {
        bool ended = false;
        double manualSeconds = 0; // of the manual clock the case needed
        double realSeconds = 0;
        // The peak while the case ran over the idle size at its start, and
        // what is still held after the recovery over the first idle size.
        qint64 memoryOverIdleKiB = 0;
        qint64 retainedKiB = 0;
        bool filesInOwnFolders = true;
        bool stayedOnLoopback = true; // every request went to a loopback host
        bool opensAsExpected = true;
        bool recovered = false;
        QStringList strayFiles;
        QStringList opened;
        QStringList offLoopback;
    };

protected:
    HostileTest();
    ~HostileTest() override;

    // The table with this test's server.
    std::vector<HostileCase> cases() const;
    // Shows the first valid ad and notes idle memory and the documents.
    void startIdle();
    Outcome play(const HostileCase& hostile);
    // Serves the valid answer on every endpoint.
    void serveValid();
    // A fresh ad cycle; whether the loading ad ended (loaded or failed).
    bool freshAdCycle(Outcome& outcome);
    // The valid ad's text, which recovery must show.
    static constexpr const char* validText = "Valid";

    TavoController& controller() const;
    static qint64 residentKiB();
    // The resident size once the allocator has given back what it can.
    static qint64 trimmedResidentKiB();
    // The peak resident size since resetPeakMemory().
    static qint64 peakResidentKiB();
    static void resetPeakMemory();

    ViewPublisher viewPublisher;
    std::unique_ptr<TavoView> adView;
    qint64 idleKiB = 0;

private:
    // Runs until done(), stepping the manual clock when real waiting does
    // not get there; false after 5 manual seconds.
    bool settle(const std::function<bool()>& done, Outcome& outcome);
    // A click on the banner shown; whether its report ended.
    bool clickCycle(Outcome& outcome);
    QStringList strayFiles() const;
    // A strings-table case: the cached table goes, so that the next ad
    // fetches it; afterwards the fetched one is read and replaced by none.
    void forgetStringsTable();
    void readStringsTable();
    void route(const QString& endpoint, const HttpFixtureServer::Reply& reply);

    // Hosts of the requests written to the ledger since the last call that
    // are not loopback addresses.
    QStringList requestsOffLoopback();

    QSet<QString> m_documentsAtStart;
    QTemporaryDir m_ledgerDirectory;
    qint64 m_ledgerRead = 0;
};
