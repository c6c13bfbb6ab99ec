/*
 * Keeps the nesting depth and the outermost begin's time in file-level state shared by all
 * callers. While any transaction is open, animationBeginTime returns that time.
 */
#include "Transaction.h"

#include "platform/core/Clock.h"

namespace {
int openCount = 0;
double openTime = 0;
} // namespace

void Transaction::begin()
{
    if (openCount++ == 0)
        openTime = currentMediaTime();
}

void Transaction::commit()
{
    if (openCount > 0)
        --openCount;
}

bool Transaction::isOpen() { return openCount > 0; }

double Transaction::currentMediaTime() { return Clock::current().now(); }

double Transaction::animationBeginTime() { return isOpen() ? openTime : currentMediaTime(); }
