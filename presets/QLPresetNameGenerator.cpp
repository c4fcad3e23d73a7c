/*
 * Draws one of three word patterns at random, then a word from each of its two lists, and repeats
 * this until the pair is free. Existing names and the last proposal go into a set in normalised
 * form, while the name returned keeps its capitals. When the allowed draws are used up, the last
 * pair is numbered instead, so a call still ends with a free name. The engine and lastName carry
 * over between calls: a fixed seed repeats its names when the calls and the existing names are
 * repeated too.
 */
#include "presets/QLPresetNameGenerator.h"

#include <juce_core/juce_core.h>

#include <array>
#include <unordered_set>

namespace
{
    struct Pattern
    {
        const std::vector<const char*> first;
        const std::vector<const char*> second;
    };

    // The tables are built on the first call and shared from then on, so callers get a reference
    // and must not expect a copy.
    const std::array<Pattern, 3>& getPatterns()
    {
        static const std::array<Pattern, 3> patterns { {
            { { "Warm",     "Bright", "Deep",     "Dark",    "Soft",     "Sharp",    "Smooth",   "Crisp",   "Clean",
                "Dirty",    "Driven", "Gritty",   "Liquid",  "Velvet",   "Glassy",   "Metallic", "Hollow",  "Round",
                "Wide",     "Narrow", "Open",     "Focused", "Resonant", "Sweeping", "Pulsing",  "Stepped", "Shifting",
                "Harmonic", "Analog", "Electric", "Airy",    "Rich",     "Muted",    "Vivid",    "Gentle",  "Bold" },
              { "Filter",    "Resonance", "Sound",  "Frequency", "Tone",     "Character", "Music",    "Drive",
                "Harmonics", "Bass",      "Treble", "Mids",      "Emphasis", "Cutoff",    "Spectrum", "Texture",
                "Colour",    "Timbre",    "Signal", "Wave",      "Overtone", "Formant",   "Notch",    "Peak",
                "Contour",   "Groove",    "Pulse",  "Rhythm",    "Sequence" } },
            { { "Filter", "Resonance", "Sound", "Frequency", "Tone",     "Character", "Music",
                "Drive",  "Harmonics", "Bass",  "Treble",    "Mids",     "Cutoff",    "Spectrum",
                "Signal", "Formant",   "Notch", "Peak",      "Overtone", "Wave" },
              { "Motion", "Drift", "Flow", "Sweep", "Pulse", "Steps", "Dance", "Pattern", "Cycle", "Orbit", "Ripple",
                "Bloom", "Shift", "Contour", "Emphasis", "Accent", "Groove", "Sequence" } },
            { { "High", "Low", "Mid", "Syncopated", "Swinging", "Rolling", "Skipping", "Broken", "Steady", "Dotted",
                "Triplet", "Offbeat", "Cyclic", "Spiral", "Rising", "Falling", "Alternating", "Flowing" },
              { "Steps", "Sequence", "Pulse", "Pattern", "Rhythm", "Groove", "Motion", "Accent", "Filter", "Resonance",
                "Frequency", "Tone", "Harmonics", "Emphasis" } },
        } };

        return patterns;
    }

    // The bounds are inclusive, hence count - 1. The count must be at least 1, so no pattern may
    // have an empty word list.
    size_t draw (std::mt19937& engine, size_t count)
    {
        std::uniform_int_distribution<int> distribution (0, (int) count - 1);
        return (size_t) distribution (engine);
    }
} // namespace

QLPresetNameGenerator::QLPresetNameGenerator()
    : engine (drawSeed())
{
}

QLPresetNameGenerator::QLPresetNameGenerator (std::uint32_t seed)
    : engine (seed)
{
}

// Tries the named device, then the default one, then the clocks. Both catch blocks swallow the
// failure so that the next source gets its turn and nothing escapes the noexcept.
std::uint32_t QLPresetNameGenerator::drawSeed() noexcept
{
    // Some standard libraries reject the token or have no random device at all.
    try
    {
        std::random_device device ("/dev/urandom");
        return device();
    }
    catch (...)
    {
    }

    try
    {
        std::random_device device;
        return device();
    }
    catch (...)
    {
    }

    return (std::uint32_t) juce::Time::getHighResolutionTicks() ^ (std::uint32_t) juce::Time::currentTimeMillis();
}

std::string QLPresetNameGenerator::normalise (const std::string& name)
{
    static constexpr const char* whiteSpace = " \t\n\v\f\r";

    const auto start = name.find_first_not_of (whiteSpace);

    if (start == std::string::npos)
        return {};

    // A character that is not white space exists here, so the second search succeeds. For "  Warm
    // Bass " the start is 2 and the last position 10, which gives 9 characters.
    auto result = name.substr (start, name.find_last_not_of (whiteSpace) - start + 1);

    // Bytes outside A to Z stay as they are, so UTF-8 sequences are not damaged, but accented
    // capitals still differ from their small forms.
    for (auto& c : result)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    return result;
}

std::string QLPresetNameGenerator::generateName (const std::vector<std::string>& existingNames)
{
    std::unordered_set<std::string> taken;

    for (const auto& name : existingNames)
        taken.insert (normalise (name));

    // The last proposal may not have been saved yet, so it need not be in existingNames. It is
    // empty before the first call.
    if (! lastName.empty())
        taken.insert (normalise (lastName));

    const auto& patterns = getPatterns();
    std::string candidate;

    for (int attempt = 0; attempt < maxCandidates; ++attempt)
    {
        // The pattern and the two words are drawn in separate statements, which fixes the order in
        // which the engine is used.
        const auto& pattern = patterns[draw (engine, patterns.size())];
        const std::string first = pattern.first[draw (engine, pattern.first.size())];
        auto secondIndex = draw (engine, pattern.second.size());

        // Avoids a doubled word by taking the next one, going from the end of the list back to its
        // start.
        if (first == pattern.second[secondIndex])
            secondIndex = (secondIndex + 1) % pattern.second.size();

        candidate = first + " " + pattern.second[secondIndex];

        if (taken.count (normalise (candidate)) == 0)
        {
            lastName = candidate;
            return candidate;
        }
    }

    // The candidate still holds the last pair drawn. The set is finite, so a free number is
    // reached: with "warm bass" and "warm bass 2" taken, the result is "Warm Bass 3".
    for (int number = 2;; ++number)
    {
        auto extended = candidate + " " + std::to_string (number);

        if (taken.count (normalise (extended)) == 0)
        {
            lastName = extended;
            return extended;
        }
    }
}
