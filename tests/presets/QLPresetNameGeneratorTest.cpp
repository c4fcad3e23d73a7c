/*
 * Checks the preset name generator against a second implementation of its draw: the word tables
 * and the drawing routine kept here predict the exact names that a seed must give. The predictions
 * hold while both sides draw in the same order, which is row, first word, second word, from one
 * engine per generator. The tests then go through what overrides a plain draw: a name that is
 * taken, a repeat of the last name, and the number added once all the pairs are used up. The last
 * test covers the normalising on which those comparisons of names rest.
 */
#include "presets/QLPresetNameGenerator.h"

#include "QLTestSupport.h"

#include <random>
#include <set>

namespace
{
    // The word tables as the program documents them, as an independent reference.
    const std::vector<std::vector<std::string>> firstWords {
        { "Warm",     "Bright", "Deep",     "Dark",    "Soft",     "Sharp",    "Smooth",   "Crisp",   "Clean",
          "Dirty",    "Driven", "Gritty",   "Liquid",  "Velvet",   "Glassy",   "Metallic", "Hollow",  "Round",
          "Wide",     "Narrow", "Open",     "Focused", "Resonant", "Sweeping", "Pulsing",  "Stepped", "Shifting",
          "Harmonic", "Analog", "Electric", "Airy",    "Rich",     "Muted",    "Vivid",    "Gentle",  "Bold" },
        { "Filter", "Resonance", "Sound",  "Frequency", "Tone",   "Character", "Music", "Drive", "Harmonics", "Bass",
          "Treble", "Mids",      "Cutoff", "Spectrum",  "Signal", "Formant",   "Notch", "Peak",  "Overtone",  "Wave" },
        { "High", "Low", "Mid", "Syncopated", "Swinging", "Rolling", "Skipping", "Broken", "Steady", "Dotted",
          "Triplet", "Offbeat", "Cyclic", "Spiral", "Rising", "Falling", "Alternating", "Flowing" }
    };

    // Row p here pairs with row p of firstWords, so both tables need the same number of rows.
    // Words are picked by index, so the order within a row matters as much as the words: swapping
    // two entries changes the names predicted for a seed.
    const std::vector<std::vector<std::string>> secondWords {
        { "Filter",    "Resonance", "Sound",  "Frequency", "Tone",     "Character", "Music",    "Drive",
          "Harmonics", "Bass",      "Treble", "Mids",      "Emphasis", "Cutoff",    "Spectrum", "Texture",
          "Colour",    "Timbre",    "Signal", "Wave",      "Overtone", "Formant",   "Notch",    "Peak",
          "Contour",   "Groove",    "Pulse",  "Rhythm",    "Sequence" },
        { "Motion", "Drift", "Flow", "Sweep", "Pulse", "Steps", "Dance", "Pattern", "Cycle", "Orbit", "Ripple", "Bloom",
          "Shift", "Contour", "Emphasis", "Accent", "Groove", "Sequence" },
        { "Steps", "Sequence", "Pulse", "Pattern", "Rhythm", "Groove", "Motion", "Accent", "Filter", "Resonance",
          "Frequency", "Tone", "Harmonics", "Emphasis" }
    };

    // Both bounds of the distribution are inclusive, hence count - 1: a count of 3 gives 0, 1 or
    // 2. The count must be at least 1. Standard libraries may map engine output to a range
    // differently, so expected names are computed at run time and not written out as text.
    int uniform (std::mt19937& engine, int count)
    {
        return std::uniform_int_distribution<int> (0, count - 1) (engine);
    }

    /** The candidates the generator draws from a seed, in order. */
    std::vector<std::string> referenceCandidates (std::uint32_t seed, int count)
    {
        // One engine runs through the whole list, so each candidate depends on the draws before
        // it. A longer list therefore starts with the same names as a shorter one from the same
        // seed.
        std::mt19937 engine (seed);
        std::vector<std::string> result;

        for (int i = 0; i < count; ++i)
        {
            // The three draws stand in separate statements because their order decides the result.
            // As operands of one expression they could be evaluated in another order.
            const auto p = (size_t) uniform (engine, 3);
            const auto& first = firstWords[p][(size_t) uniform (engine, (int) firstWords[p].size())];
            auto s = (size_t) uniform (engine, (int) secondWords[p].size());
            // A second word equal to the first moves on to the next entry of the row, and from the
            // last entry back to index 0. No new draw is made, so a candidate costs three calls of
            // uniform either way.
            if (secondWords[p][s] == first)
                s = (s + 1) % secondWords[p].size();
            result.push_back (first + " " + secondWords[p][s]);
        }

        return result;
    }

    // Pairs words within a row but not across rows, as the draw does: 36 * 29 + 20 * 18 + 18 * 14
    // = 1656 names.
    std::vector<std::string> allCombinations()
    {
        std::vector<std::string> names;
        for (size_t p = 0; p < 3; ++p)
            for (const auto& f : firstWords[p])
                for (const auto& s : secondWords[p])
                    names.push_back (f + " " + s);
        return names;
    }
} // namespace

TEST (PresetNameGenerator, DrawsPatternFirstAndSecondWordFromOneEngine)
{
    for (std::uint32_t seed : { 1u, 42u, 20240601u })
    {
        // A new generator has no last name and the list of existing names is empty, so the first
        // candidate must be accepted and one reference candidate is enough.
        QLPresetNameGenerator generator (seed);
        const auto expected = referenceCandidates (seed, 1);
        EXPECT_EQ (generator.generateName ({}), expected[0]) << seed;
    }

    // The table words never pair with themselves: across many draws no name repeats a word.
    QLPresetNameGenerator generator (7);
    for (int i = 0; i < 500; ++i)
    {
        const auto name = generator.generateName ({});
        const auto space = name.find (' ');
        // Stops the test before npos reaches substr, where npos + 1 would wrap to 0. Splitting at
        // the first space works because no table word contains one.
        ASSERT_NE (space, std::string::npos);
        EXPECT_NE (name.substr (0, space), name.substr (space + 1)) << name;
        EXPECT_NE (name.front(), ' ');
        EXPECT_NE (name.back(), ' ');
    }
}

TEST (PresetNameGenerator, AvoidsExistingNamesAndTheLastName)
{
    const std::uint32_t seed = 99;
    const auto candidates = referenceCandidates (seed, 3);

    // The first candidate is taken in another letter case and with blanks around it.
    std::string taken = "  " + candidates[0] + "\t";
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (auto& c : taken)
        c = (char) std::toupper ((unsigned char) c);

    QLPresetNameGenerator generator (seed);
    const auto first = generator.generateName ({ taken });
    EXPECT_NE (QLPresetNameGenerator::normalise (first), QLPresetNameGenerator::normalise (candidates[0]));
    // If the seed happens to draw the same pair twice, the second candidate is taken as well and
    // the third one is due. That is why three candidates are computed above.
    EXPECT_EQ (first, candidates[0] == candidates[1] ? candidates[2] : candidates[1]);

    // Two calls in a row never give the same name.
    QLPresetNameGenerator again (seed);
    auto previous = again.generateName ({});
    // The list of existing names stays empty, so a repeat can be ruled out only by what the
    // generator remembers of its previous call.
    for (int i = 0; i < 200; ++i)
    {
        const auto next = again.generateName ({});
        EXPECT_NE (QLPresetNameGenerator::normalise (next), QLPresetNameGenerator::normalise (previous));
        previous = next;
    }
}

TEST (PresetNameGenerator, NumbersTheLastCandidateWhenEveryPairIsTaken)
{
    const std::uint32_t seed = 5;
    auto existing = allCombinations();
    // With all pairs taken each candidate is refused, so the list must have exactly maxCandidates
    // entries for back() to be the last one tried.
    const auto candidates = referenceCandidates (seed, QLPresetNameGenerator::maxCandidates);

    QLPresetNameGenerator generator (seed);
    EXPECT_EQ (generator.generateName (existing), candidates.back() + " 2");

    existing.push_back (candidates.back() + " 2");
    // The first generator's engine has moved on, so a new one with the same seed is needed to
    // reach the same last candidate. With " 2" taken too, the number goes up to 3.
    QLPresetNameGenerator second (seed);
    EXPECT_EQ (second.generateName (existing), candidates.back() + " 3");
}

TEST (PresetNameGenerator, NormalisesBlanksAndAsciiCaseOnly)
{
    EXPECT_EQ (QLPresetNameGenerator::normalise (" \t\n\v\f\rWarm Filter \r\n"), "warm filter");
    // The bytes c3 89 are one upper-case accented letter in UTF-8. They must come through
    // unchanged while the T between them is lowered.
    EXPECT_EQ (QLPresetNameGenerator::normalise ("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
    EXPECT_EQ (QLPresetNameGenerator::normalise ("   "), "");

    // The default constructor seeds itself.
    QLPresetNameGenerator generator;
    EXPECT_FALSE (generator.generateName ({}).empty());
}
