#pragma once

#include <cstring>

/** The sound of a factory preset, built from the words of its name. Each word of a name adjusts the
    settings in turn, starting from the defaults below; the preset's index then seeds its step pattern. */
struct QLPresetSettings
{
    /** 0 low pass, 1 band pass, 2 high pass. */
    int filterType = 0;
    /** 1..15. */
    float resonance = 3.0f;
    /** Filter range in Hz. */
    float minHz = 80.0f, maxHz = 6000.0f;
    /** 0..1 of 0.3 step. */
    double shuffle = 0.0;
    /** Step division index 0..11 (even indices from 2 on are triplets). */
    int quantization = 7;
    int numSteps = 16;
    /** 0 forward, 1 backward, 2 ping-pong. */
    int motion = 0;
    /** 0..1 (x 20 ms). */
    double smooth = 0.1;
    double dryWet = 1.0;
    bool stereo = false;
    bool driveActive = false;
    /** 0 density, 1 drive, 2 crush, 3 comb, 4 lo-fi. */
    int driveAlgorithm = 1;
    float driveValue = 0.5f;
    float driveMix = 0.5f;

    /** Shape of the step values: 0 random, 1 rising, 2 falling, 3 alternating, 4 sine, 5 staircase,
        6 sparse accents. */
    int pattern = 0;
    /** Step values are spread over lo..hi of the filter range. */
    double lo = 0.0, hi = 1.0;
};

/** One word of a preset name and what it does to the sound. */
struct QLPresetWord
{
    const char* word;
    void (*apply) (QLPresetSettings&);
};

// Band pass with high resonance for formant and peak words, shuffle for swinging ones, triplet divisions
// for triplet ones, drive for gritty ones, a narrow band with the comb for notches.
// clang-format off
inline constexpr QLPresetWord presetWordTable[] {
    { "Accent",      [] (QLPresetSettings& s) { s.pattern = 6; s.resonance += 2.0f; } },
    { "Alternating", [] (QLPresetSettings& s) { s.pattern = 3; } },
    { "Analog",      [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 0; s.driveValue = 0.35f; s.smooth = 0.3; } },
    { "Bass",        [] (QLPresetSettings& s) { s.filterType = 0; s.minHz = 40.0f; s.maxHz = 500.0f; } },
    { "Bloom",       [] (QLPresetSettings& s) { s.pattern = 1; s.smooth = 0.6; } },
    { "Bold",        [] (QLPresetSettings& s) { s.resonance += 3.0f; s.driveActive = true; s.driveValue = 0.3f; } },
    { "Character",   [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 4; s.driveMix = 0.4f; } },
    { "Colour",      [] (QLPresetSettings& s) { s.filterType = 1; s.minHz = 300.0f; s.maxHz = 5000.0f; } },
    { "Contour",     [] (QLPresetSettings& s) { s.pattern = 4; s.smooth = 0.4; } },
    { "Cutoff",      [] (QLPresetSettings& s) { s.filterType = 0; s.resonance += 1.0f; } },
    { "Cycle",       [] (QLPresetSettings& s) { s.pattern = 4; s.motion = 2; } },
    { "Cyclic",      [] (QLPresetSettings& s) { s.pattern = 4; s.motion = 2; } },
    { "Dirty",       [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 2; s.driveValue = 0.6f; } },
    { "Drift",       [] (QLPresetSettings& s) { s.smooth = 0.9; s.quantization = 5; } },
    { "Drive",       [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 1; s.driveValue = 0.7f; s.driveMix = 0.8f; } },
    { "Emphasis",    [] (QLPresetSettings& s) { s.resonance += 4.0f; } },
    { "Filter",      [] (QLPresetSettings& s) { s.resonance += 1.0f; } },
    { "Flow",        [] (QLPresetSettings& s) { s.smooth = 0.8; s.pattern = 4; } },
    { "Flowing",     [] (QLPresetSettings& s) { s.smooth = 0.8; s.pattern = 4; } },
    { "Focused",     [] (QLPresetSettings& s) { s.filterType = 1; s.lo = 0.3; s.hi = 0.7; } },
    { "Formant",     [] (QLPresetSettings& s) { s.filterType = 1; s.resonance = 12.0f; s.minHz = 300.0f; s.maxHz = 3000.0f; } },
    { "Frequency",   [] (QLPresetSettings& s) { s.lo = 0.1; s.hi = 0.9; } },
    { "Glassy",      [] (QLPresetSettings& s) { s.filterType = 2; s.resonance = 10.0f; s.minHz = 2000.0f; s.maxHz = 12000.0f; } },
    { "Gritty",      [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 1; s.driveValue = 0.8f; s.driveMix = 0.7f; } },
    { "Groove",      [] (QLPresetSettings& s) { s.shuffle = 0.4; s.pattern = 6; } },
    { "Harmonics",   [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 0; s.driveValue = 0.6f; s.resonance += 2.0f; } },
    { "Liquid",      [] (QLPresetSettings& s) { s.smooth = 1.0; s.resonance += 2.0f; } },
    { "Low",         [] (QLPresetSettings& s) { s.filterType = 0; s.minHz = 50.0f; s.maxHz = 1200.0f; } },
    { "Metallic",    [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 3; s.driveMix = 0.6f; s.resonance += 3.0f; } },
    { "Mid",         [] (QLPresetSettings& s) { s.filterType = 1; s.minHz = 400.0f; s.maxHz = 3000.0f; } },
    { "Mids",        [] (QLPresetSettings& s) { s.filterType = 1; s.minHz = 300.0f; s.maxHz = 2500.0f; } },
    { "Motion",      [] (QLPresetSettings& s) { s.motion = 2; s.smooth = 0.5; } },
    { "Notch",       [] (QLPresetSettings& s) { s.filterType = 1; s.lo = 0.45; s.hi = 0.55; s.driveActive = true; s.driveAlgorithm = 3; s.driveMix = 0.8f; } },
    { "Orbit",       [] (QLPresetSettings& s) { s.motion = 2; s.pattern = 4; s.stereo = true; } },
    { "Overtone",    [] (QLPresetSettings& s) { s.filterType = 2; s.resonance += 4.0f; s.minHz = 1000.0f; } },
    { "Pattern",     [] (QLPresetSettings& s) { s.pattern = s.pattern == 0 ? 5 : s.pattern; } },
    { "Peak",        [] (QLPresetSettings& s) { s.filterType = 1; s.resonance = 13.0f; } },
    { "Pulse",       [] (QLPresetSettings& s) { s.pattern = 3; s.smooth = 0.0; s.quantization = 9; } },
    { "Resonance",   [] (QLPresetSettings& s) { s.resonance = 11.0f; } },
    { "Rhythm",      [] (QLPresetSettings& s) { s.pattern = 6; s.quantization = 9; } },
    { "Rich",        [] (QLPresetSettings& s) { s.stereo = true; s.driveActive = true; s.driveAlgorithm = 0; s.driveValue = 0.4f; } },
    { "Rising",      [] (QLPresetSettings& s) { s.pattern = 1; } },
    { "Rolling",     [] (QLPresetSettings& s) { s.motion = 1; s.smooth = 0.5; } },
    { "Sequence",    [] (QLPresetSettings& s) { s.numSteps = 32; } },
    { "Shift",       [] (QLPresetSettings& s) { s.motion = 1; } },
    { "Shifting",    [] (QLPresetSettings& s) { s.motion = 1; s.numSteps = 12; } },
    { "Signal",      [] (QLPresetSettings& s) { s.dryWet = 0.7; } },
    { "Skipping",    [] (QLPresetSettings& s) { s.shuffle = 0.6; s.pattern = 6; } },
    { "Smooth",      [] (QLPresetSettings& s) { s.smooth = 1.0; s.resonance -= 1.0f; } },
    { "Sound",       [] (QLPresetSettings& s) { s.dryWet = 0.85; } },
    { "Spectrum",    [] (QLPresetSettings& s) { s.minHz = 30.0f; s.maxHz = 16000.0f; } },
    { "Spiral",      [] (QLPresetSettings& s) { s.pattern = 1; s.motion = 2; s.stereo = true; s.filterType = 1; s.resonance += 3.0f; } },
    { "Steps",       [] (QLPresetSettings& s) { s.pattern = 5; s.smooth = 0.0; } },
    { "Sweep",       [] (QLPresetSettings& s) { s.pattern = 1; s.smooth = 0.7; s.numSteps = 8; s.minHz = 60.0f; s.maxHz = 12000.0f; s.resonance += 3.0f; } },
    { "Swinging",    [] (QLPresetSettings& s) { s.shuffle = 0.8; s.minHz = 150.0f; s.resonance += 3.0f; } },
    { "Texture",     [] (QLPresetSettings& s) { s.driveActive = true; s.driveAlgorithm = 2; s.driveMix = 0.35f; } },
    { "Timbre",      [] (QLPresetSettings& s) { s.filterType = 1; s.resonance += 2.0f; } },
    { "Tone",        [] (QLPresetSettings& s) { s.filterType = 1; s.minHz = 200.0f; s.maxHz = 4000.0f; } },
    { "Treble",      [] (QLPresetSettings& s) { s.filterType = 2; s.minHz = 1500.0f; s.maxHz = 14000.0f; } },
    { "Triplet",     [] (QLPresetSettings& s) { s.quantization = 6; s.numSteps = 12; } },
    { "Velvet",      [] (QLPresetSettings& s) { s.smooth = 0.9; s.resonance = 2.0f; s.maxHz = 3000.0f; } },
    { "Wave",        [] (QLPresetSettings& s) { s.pattern = 4; s.smooth = 0.6; } },
};
// clang-format on

/** The entry of a word, or null when the table has none. */
inline const QLPresetWord* findPresetWord (const char* word) noexcept
{
    for (const auto& entry : presetWordTable)
        if (std::strcmp (entry.word, word) == 0)
            return &entry;

    return nullptr;
}
