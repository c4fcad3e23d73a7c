#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

/** Proposes two-word preset names from fixed word tables, at random, that differ from every existing
    name and from the name proposed last (compared without surrounding white space and without regard
    to the case of ASCII letters). Touches no file. [message thread] */
class QLPresetNameGenerator
{
public:
    /** Seeds the engine from the system's random device (a time-based seed where none can be opened). */
    QLPresetNameGenerator();

    /** Seeds the engine with a fixed value, for a reproducible sequence of names. */
    explicit QLPresetNameGenerator (std::uint32_t seed);

    /** A new name: two words of one pattern joined by a blank, or, when 64 draws found only names in
        use, the last draw followed by a blank and the smallest number from 2 up that makes it free.
        The result becomes the last name. */
    std::string generateName (const std::vector<std::string>& existingNames);

    /** The form in which names are compared: trimmed of " \t\n\v\f\r", ASCII letters in lower case. */
    static std::string normalise (const std::string& name);

    /** Number of candidates drawn before a number is appended. */
    static constexpr int maxCandidates = 64;

private:
    static std::uint32_t drawSeed() noexcept;

    std::mt19937 engine;
    std::string lastName;
};
