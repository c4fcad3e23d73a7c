#pragma once

#include <cstdint>

/** What the random action makes: new random values, or a remix of the existing steps or curve points. */
enum class QLRandomMode : uint8_t
{
    random = 0,
    remix = 1
};
