#pragma once

#include "ui/draw/QLDrawPoint.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

/** The sound of one factory preset, starting from a bare sequencer's defaults where a field is not set.
    Step values are positions 0..1 on a logarithmic scale of the filter range (equal steps sound like
    equal intervals); in binary mode they are 0 or 1. A pattern shorter than the sequence repeats. */
struct QLFactoryPresetRecipe
{
    enum Mode
    {
        steps = 0,
        draw = 1,
        binary = 2
    };

    int numSteps = 16;
    /** Active range; a negative end means the last step. */
    int rangeStart = 0, rangeEnd = -1;
    /** Step division index 0..11 (1/1 .. 1/64; 7 is 1/16, 6 and 8 are triplets). */
    int quantization = 7;
    /** 0 forward, 1 backward, 2 ping-pong. */
    int motion = 0;
    double shuffle = 0.0, smooth = 0.25, dryWet = 1.0;
    /** 0 low pass, 1 band pass, 2 high pass. */
    int filterType = 0;
    float resonance = 5.0f, minHz = 150.0f, maxHz = 6000.0f;
    Mode mode = steps;
    bool flow = false;
    bool stereo = false;

    bool driveActive = false;
    /** 0 density, 1 drive, 2 crush, 3 comb, 4 lo-fi. */
    int driveAlgorithm = 0;
    float driveValue = 0.5f, driveMix = 0.5f;
    bool driveStereo = false, driveLink = false;
    /** 0 filter first, 2 effect first. */
    int chainOrder = 0;
    /** Comb centre, comb feedback, lo-fi rate, lo-fi tone, density high pass, drive tone, crush depth. */
    std::array<float, 7> effect { 0.5f, 0.65f, 0.65f, 0.65f, 0.0f, 0.5f, 0.7f };

    bool infinity = false;
    int infinitySteps = 1;
    bool disintegrate = false, grow = false;
    /** Passes a disintegration or grow takes. */
    int disSteps = 32;
    double complexity = 0.55;
    /** 0 random, 1 remix. */
    int randomMode = 0;

    std::vector<double> left, right;
    std::vector<int> bypassLeft, bypassRight, locks;
    /** Draw mode: the curves (y is the normalised cutoff); an empty right curve is the left one. */
    std::vector<QLDraw::Point> curveLeft, curveRight;

    /** Seeded values lo..hi for every step; the same seed always gives the same values. */
    static std::vector<double> randomValues (int seed, int count, double lo = 0.0, double hi = 1.0)
    {
        juce::Random random (seed);
        std::vector<double> values;

        for (int i = 0; i < count; ++i)
            values.push_back (lo + (hi - lo) * random.nextDouble());

        return values;
    }

    /** Every step index from first to last (inclusive) that is not listed in keep. */
    static std::vector<int> allBut (int first, int last, std::initializer_list<int> keep)
    {
        std::vector<int> indices;

        for (int i = first; i <= last; ++i)
            if (std::find (keep.begin(), keep.end(), i) == keep.end())
                indices.push_back (i);

        return indices;
    }
};
