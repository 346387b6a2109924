#pragma once

#include <QtGlobal>

#include <iterator>

// A small PCG32 generator (O'Neill's pcg32, XSH RR output). The demo data depends on the seed
// alone, never on the platform's random sources; separate streams keep one part of the data
// from shifting when another part draws more numbers.
class DemoRandom
{
public:
    DemoRandom(quint32 seed, quint32 stream);

    quint32 next();
    // A number from 0 to bound - 1; 0 when bound is below 1.
    int below(int bound);
    // A number from low to high, both included.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True in about percent out of 100 calls.
    bool chance(int percent) { return below(100) < percent; }
    template <typename List>
    const auto &pick(const List &list)
    {
        return list[below(int(std::size(list)))];
    }

private:
    quint64 m_state = 0;
    quint64 m_increment = 0;
};
