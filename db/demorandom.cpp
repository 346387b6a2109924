/*
 * Advances a 64-bit linear congruential state and derives each 32-bit output from the state before
 * the step, by an xorshift and then a rotation chosen by its top five bits.
 */
#include "demorandom.h"

namespace {

constexpr quint64 Multiplier = 6364136223846793005ULL;

} // namespace

// The increment is forced odd. The seed is added between two steps, so it is mixed into the state
// before the first output.
DemoRandom::DemoRandom(quint32 seed, quint32 stream) : m_increment((quint64(stream) << 1) | 1)
{
    next();
    m_state += seed;
    next();
}

quint32 DemoRandom::next()
{
    const quint64 old = m_state;
    m_state = old * Multiplier + m_increment;
    const auto shifted = quint32(((old >> 18) ^ old) >> 27);
    const auto rotation = quint32(old >> 59);
    // The & 31 turns what would be a shift by 32, undefined for a 32-bit value, into a shift by 0
    // when rotation is 0.
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

int DemoRandom::below(int bound)
{
    if (bound < 1)
        return 0;
    // Multiplies the 32-bit output by bound and keeps the high 32 bits. For example, 0x80000000
    // with bound 10 gives 5.
    return int((quint64(next()) * quint64(bound)) >> 32);
}
