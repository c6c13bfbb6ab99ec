#pragma once

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Installs a fresh ManualClock for the duration of each test.
class ManualClockTest : public testing::Test {
protected:
    ManualClockTest() { Clock::setCurrent(&clock); }
    ~ManualClockTest() override { Clock::setCurrent(nullptr); }

    ManualClock clock;
};
