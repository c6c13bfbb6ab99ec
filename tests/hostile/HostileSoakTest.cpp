#include "HostileTest.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>

using namespace testing;

namespace {

class HostileSoakTest : public HostileTest { };

// Ad cycles of the table's hostile answers (all but the ones that wait in
// real time), each followed by a click on the valid ad that recovers and its
// swap for the next. SOAK_CYCLES sets the count (CI runs a short one); under
// the leak sanitizer the program's end shows that nothing was lost. The
// resident size after warm-up is printed per 1,000 cycles.
TEST_F(HostileSoakTest, CyclesOfHostileAndValidAnswersEndAndRecoverWithFlatMemory)
{
    const int cycles = qEnvironmentVariableIsSet("SOAK_CYCLES") ? qEnvironmentVariableIntValue("SOAK_CYCLES") : 150;
    const int warmUp = std::max(1, cycles / 10);
    std::vector<HostileCase> table = cases();
    std::erase_if(table, [](const HostileCase& hostile) {
        return hostile.reply.delaySeconds > 0 || hostile.reply.trickleSeconds > 0;
    });
    const auto validClick = std::find_if(table.begin(), table.end(), [](const HostileCase& hostile) {
        return hostile.endpoint == QLatin1String("click") && !hostile.opens.isEmpty();
    });
    ASSERT_NE(validClick, table.end());
    const HostileCase click = *validClick;
    startIdle();

    qint64 warmKiB = 0;
    int failures = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const HostileCase& hostile = table[static_cast<std::size_t>(cycle) % table.size()];
        server.forgetRequests(); // the fixture's record is not the program's memory
        for (const HostileCase* played : {&hostile, &click}) {
            const Outcome outcome = play(*played);
            if (!outcome.ended || !outcome.recovered || !outcome.filesInOwnFolders || !outcome.stayedOnLoopback
                || outcome.opened != played->opens) {
                ADD_FAILURE() << "cycle " << cycle << ": " << played->group.toStdString() << ": "
                              << played->name.toStdString() << ": ended " << outcome.ended << ", recovered "
                              << outcome.recovered << ", stray files " << outcome.strayFiles.size()
                              << ", off loopback " << outcome.offLoopback.size() << ", opened "
                              << outcome.opened.join(u' ').toStdString();
                if (++failures > 10)
                    return;
            }
        }
        if (cycle == warmUp)
            warmKiB = trimmedResidentKiB();
        if (cycle > warmUp && (cycle % 1000 == 0 || cycle == cycles)) {
            const qint64 growthKiB = trimmedResidentKiB() - warmKiB;
            std::printf("soak: cycle %d, resident %+lld KiB since warm-up (cycle %d), %.1f KiB per 1,000 cycles\n",
                        cycle, static_cast<long long>(growthKiB), warmUp,
                        static_cast<double>(growthKiB) * 1000 / (cycle - warmUp));
            std::fflush(stdout);
        }
    }
}

} // namespace
