#include "HostileTest.h"

#include "service/QtPrinters.h"

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace testing;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Each case's checks, gathered per group for the closing table.
struct GroupTally {
    int cases = 0;
    int ended = 0;
    int memory = 0;
    int files = 0;
    int loopback = 0;
    int opens = 0;
    int recovered = 0;
    qint64 worstMemoryKiB = 0;
    double worstManualSeconds = 0;
    double worstRealSeconds = 0;

    void add(const HostileTest::Outcome& outcome, qint64 memoryLimitKiB)
    {
        ++cases;
        ended += outcome.ended ? 1 : 0;
        memory += outcome.memoryOverIdleKiB <= memoryLimitKiB ? 1 : 0;
        files += outcome.filesInOwnFolders ? 1 : 0;
        loopback += outcome.stayedOnLoopback ? 1 : 0;
        opens += outcome.opensAsExpected ? 1 : 0;
        recovered += outcome.recovered ? 1 : 0;
        worstMemoryKiB = std::max(worstMemoryKiB, outcome.memoryOverIdleKiB);
        worstManualSeconds = std::max(worstManualSeconds, outcome.manualSeconds);
        worstRealSeconds = std::max(worstRealSeconds, outcome.realSeconds);
    }
};

class HostileServerTest : public HostileTest { };

// The program stays up through every case (a crash or a sanitizer report
// ends the test program), and per case: memory within 64 MiB over idle, an
// end within the manual time budget, no file outside the component's own
// folder of the documents, nothing handed to the desktop but what the case
// expects, and the next valid ad shown.
TEST_F(HostileServerTest, EveryCaseEndsInBoundsAndTheNextValidAdShows)
{
    constexpr qint64 memoryLimitKiB = 64 * 1024;
    const std::vector<HostileCase> table = cases();
    startIdle();
    std::map<QString, GroupTally> groups;
    std::vector<QString> order;
    for (const HostileCase& hostile : table) {
        SCOPED_TRACE((hostile.group + QStringLiteral(": ") + hostile.name).toStdString());
        const Outcome outcome = play(hostile);
        if (std::getenv("HOSTILE_VERBOSE"))
            std::printf("%s: %s: peak %+lld KiB, retained %+lld KiB, real %.2f s, manual %.1f s\n",
                        hostile.group.toUtf8().constData(), hostile.name.toUtf8().constData(),
                        static_cast<long long>(outcome.memoryOverIdleKiB), static_cast<long long>(outcome.retainedKiB),
                        outcome.realSeconds, outcome.manualSeconds);
        if (std::getenv("HOSTILE_VERBOSE")) {
            for (const std::string& path : requestedPaths())
                std::printf("  %s\n", path.c_str());
        }
        EXPECT_TRUE(outcome.ended) << "real " << outcome.realSeconds << " s, manual " << outcome.manualSeconds << " s";
        // The address sanitizer keeps freed memory in quarantine: sizes
        // mean nothing there.
        if (!underAddressSanitizer) {
            EXPECT_LE(outcome.memoryOverIdleKiB, memoryLimitKiB);
        }
        EXPECT_THAT(outcome.strayFiles, IsEmpty());
        EXPECT_THAT(outcome.offLoopback, IsEmpty());
        EXPECT_EQ(outcome.opened, hostile.opens);
        EXPECT_TRUE(outcome.recovered);
        if (!groups.count(hostile.group))
            order.push_back(hostile.group);
        groups[hostile.group].add(outcome, memoryLimitKiB);
    }

    std::printf("%-16s %6s %6s %6s %6s %6s %6s %6s %10s %9s %9s\n", "group", "cases", "ended", "memory", "files",
                "lo", "opens", "recov", "worst MiB", "manual s", "real s");
    for (const QString& group : order) {
        const GroupTally& tally = groups[group];
        std::printf("%-16s %6d %6d %6d %6d %6d %6d %6d %10.1f %9.1f %9.2f\n", group.toUtf8().constData(), tally.cases,
                    tally.ended, tally.memory, tally.files, tally.loopback, tally.opens, tally.recovered,
                    static_cast<double>(tally.worstMemoryKiB) / 1024, tally.worstManualSeconds, tally.worstRealSeconds);
    }
}

} // namespace
