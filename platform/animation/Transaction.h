#pragma once

// Groups changes to layers. Animations added while a transaction is open and
// whose begin time is 0 all begin at the transaction's time (taken when the
// outermost begin() ran), so elements animated together start together.
// Outside a transaction an added animation begins at the current time.
// Transactions nest; only the outermost commit() closes the group. A
// commit() without a begin() does nothing. Main thread only.
class Transaction {
public:
    static void begin();
    static void commit();
    static bool isOpen();

    // The time base of layer animations: the current Clock's time.
    static double currentMediaTime();
    // The begin time that an animation added now with a begin time of 0 gets.
    static double animationBeginTime();
};
