/*
 * Holds the factory presets as a constant table of names and functions, each function turning a
 * recipe at its defaults into one sound. A caller walks the entries, hands a fresh recipe to build
 * and reads the fields afterwards; fields that an entry leaves alone keep the recipe's defaults.
 * Some entries append to the pattern vectors instead of assigning them, so a recipe used twice
 * would end up with too many steps. A step position p stands for the cutoff minHz * (maxHz /
 * minHz)^p. Random patterns use fixed seeds, so the table gives the same sounds on every run.
 */
#pragma once

#include "QLFactoryPresetRecipe.h"

#include <cmath>

/** One factory preset: its name (fixed, in resource order) and how its sound departs from the defaults. */
struct QLFactoryPresetEntry
{
    // Points at a string literal, so it stays valid for the whole run and nobody frees it.
    const char* name;
    // A plain function pointer, which lets the table be constexpr. Only a lambda without captures
    // converts to it, so an entry can work with nothing but the recipe it is given and constants.
    void (*build) (QLFactoryPresetRecipe&);
};

namespace QLFactoryPresetTable
{
    using R = QLFactoryPresetRecipe;

    // Each entry sets what its name promises; together they show every mode and switch of the sequencer.
    // clang-format off
    inline constexpr QLFactoryPresetEntry entries[] {
        // The start-up sound: a wide rise and fall, fully wet.
        { "001 Vuvoze Vadirare", [] (R& r) {
            r.resonance = 6.0f; r.smooth = 0.3;
            // The default range of 150 to 6000 Hz is a factor of 40, so a step of 0.125 multiplies
            // the cutoff by about 1.59, close to eight semitones. The list stops at 0.125 rather
            // than 0.0 because the repeat supplies the 0.0; ending on it would play the lowest
            // step twice.
            r.left = { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125 }; } },
        // Binary steps that alternate between the channels; every fourth step is skipped.
        { "002 Alternating Pulse", [] (R& r) {
            r.mode = R::binary; r.stereo = true; r.minHz = 200.0f; r.maxHz = 5000.0f; r.resonance = 7.0f; r.smooth = 0.1;
            // Eight values fill sixteen steps by repeating. The right list is the left one
            // inverted, so on every step one channel is at 1 while the other is at 0.
            r.left = { 1, 0, 1, 0, 1, 0, 0, 1 }; r.right = { 0, 1, 0, 1, 0, 1, 1, 0 };
            // Bypass lists hold step indices counted from 0 over the whole sequence, not over the
            // repeating pattern, hence 11 and 15 beside 3 and 7. The chained assignment gives both
            // channels the same list.
            r.bypassLeft = r.bypassRight = { 3, 7, 11, 15 }; } },
        { "003 Analog Mids", [] (R& r) {
            r.filterType = 1; r.minHz = 300.0f; r.maxHz = 2500.0f; r.resonance = 4.0f; r.smooth = 0.5; r.quantization = 5; r.flow = true;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.35f; r.driveMix = 0.5f;
            r.left = { 0.5, 0.62, 0.55, 0.7, 0.45, 0.38, 0.5, 0.66, 0.8, 0.72, 0.58, 0.4, 0.3, 0.42, 0.55, 0.48 }; } },
        // Infinity remixes a few unlocked steps every four passes: the line drifts around its locked downbeats.
        { "004 Bass Drift", [] (R& r) {
            r.minHz = 40.0f; r.maxHz = 500.0f; r.resonance = 6.0f; r.smooth = 0.8; r.quantization = 5;
            // The locks are the first step of each half, at 0.2 and 0.15, so the two low anchors
            // stay put while the rest is remixed.
            r.infinity = true; r.infinitySteps = 4; r.randomMode = 1; r.locks = { 0, 8 };
            r.left = { 0.2, 0.5, 0.35, 0.7, 0.3, 0.55, 0.25, 0.6, 0.15, 0.45, 0.8, 0.4, 0.3, 0.65, 0.5, 0.35 }; } },
        { "005 Bass Emphasis", [] (R& r) {
            r.minHz = 40.0f; r.maxHz = 700.0f; r.resonance = 12.0f; r.numSteps = 8; r.quantization = 5; r.smooth = 0.15;
            // The number of values equals numSteps, so no part of the pattern repeats within one
            // pass.
            r.left = { 0.1, 0.1, 0.6, 0.2, 0.1, 0.8, 0.3, 0.45 }; } },
        { "006 Bass Groove", [] (R& r) {
            r.minHz = 40.0f; r.maxHz = 800.0f; r.resonance = 7.0f; r.shuffle = 0.5; r.smooth = 0.1;
            r.left = { 0.3, 0.6, 0.2, 0.7, 0.35, 0.5, 0.9, 0.2, 0.3, 0.65, 0.25, 0.55, 0.4, 0.8, 0.3, 0.6 };
            r.bypassLeft = { 2, 5, 10, 13 }; } },
        { "007 Bass Steps", [] (R& r) {
            r.minHz = 40.0f; r.maxHz = 600.0f; r.resonance = 8.0f; r.numSteps = 8; r.quantization = 5; r.smooth = 0.0;
            // Values come in equal pairs, so the line moves on every second step, and smooth at
            // 0.0 asks for no glide between them.
            r.left = { 0.8, 0.8, 0.4, 0.4, 0.6, 0.6, 0.1, 0.1 }; } },
        { "008 Bold Peak", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 4000.0f; r.resonance = 13.0f; r.smooth = 0.2;
            // Effect first is 2 in chainOrder, not 1. The band pass then also shapes what the
            // drive adds.
            r.driveActive = true; r.driveAlgorithm = 1; r.driveValue = 0.45f; r.driveMix = 0.5f; r.chainOrder = 2;
            r.left = { 0.2, 0.9, 0.3, 0.2, 0.95, 0.3, 0.25, 0.2, 0.85, 0.3, 0.2, 0.35, 1.0, 0.4, 0.3, 0.2 }; } },
        { "009 Character Emphasis", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 8000.0f; r.resonance = 11.0f; r.numSteps = 12;
            // Algorithm 4 is lo-fi, whose rate and tone sit in effect slots 2 and 3. driveValue is
            // left at its default of 0.5.
            r.driveActive = true; r.driveAlgorithm = 4; r.driveMix = 0.4f; r.effect[2] = 0.45f; r.effect[3] = 0.5f;
            r.left = { 0.6, 0.3, 0.8, 0.5, 0.2, 0.7, 0.4, 0.9, 0.3, 0.6, 0.1, 0.5 }; } },
        // Most steps start bypassed; grow gives them back over eight passes.
        { "010 Cutoff Bloom", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 9000.0f; r.smooth = 0.4; r.grow = true; r.disSteps = 8;
            r.left = { 0.1, 0.3, 0.5, 0.2, 0.6, 0.4, 0.8, 0.5, 0.3, 0.7, 0.9, 0.6, 0.4, 0.8, 1.0, 0.7 };
            // Leaves steps 0, 4, 8 and 12 sounding, at 0.1, 0.6, 0.3 and 0.4, and bypasses the
            // other twelve. The bounds 0 and 15 must follow numSteps if that changes.
            r.bypassLeft = R::allBut (0, 15, { 0, 4, 8, 12 }); } },
        { "011 Cutoff Pattern", [] (R& r) {
            r.minHz = 120.0f; r.maxHz = 7000.0f; r.resonance = 6.0f; r.numSteps = 12; r.smooth = 0.15;
            r.left = { 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.7, 0.2, 1.0, 0.5, 0.3, 0.15 }; } },
        // Plays steps 4 to 11 backwards.
        { "012 Cutoff Shift", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 6000.0f; r.motion = 1; r.rangeStart = 4; r.rangeEnd = 11;
            // Only the eight values from index 4 to 11 are in the active range; played backwards
            // they run 0.95, 0.45, 0.7, 0.05, 0.6, 0.35, 0.85, 0.15. The 0.5 entries around them
            // keep those indices in place.
            r.left = { 0.5, 0.5, 0.5, 0.5, 0.15, 0.85, 0.35, 0.6, 0.05, 0.7, 0.45, 0.95, 0.5, 0.5, 0.5, 0.5 }; } },
        { "013 Cyclic Filter", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 5000.0f; r.resonance = 6.0f; r.motion = 2; r.numSteps = 10; r.smooth = 0.5;
            r.left = { 0.0, 0.15, 0.45, 0.8, 1.0, 0.9, 0.6, 0.5, 0.7, 0.85 }; } },
        { "014 Dirty Frequency", [] (R& r) {
            r.minHz = 80.0f; r.maxHz = 9000.0f; r.chainOrder = 2;
            // Slot 6 is the crush depth, which goes with algorithm 2; the other slots keep their
            // defaults.
            r.driveActive = true; r.driveAlgorithm = 2; r.driveValue = 0.6f; r.driveMix = 0.6f; r.effect[6] = 0.6f;
            r.left = R::randomValues (14, 16); } },
        // Drive linked to the steps: bypassed steps silence the drive as well.
        { "015 Drive Pattern", [] (R& r) {
            r.minHz = 200.0f; r.maxHz = 6000.0f; r.smooth = 0.1;
            r.driveActive = true; r.driveAlgorithm = 1; r.driveValue = 0.7f; r.driveMix = 0.8f; r.driveLink = true;
            r.left = { 0.7, 0.5, 0.9, 0.4, 0.6, 0.8, 0.3, 0.75, 0.55, 0.95, 0.45, 0.65, 0.35, 0.85, 0.6, 0.5 };
            r.bypassLeft = { 3, 6, 11, 14 }; } },
        { "016 Flowing Frequency", [] (R& r) {
            r.mode = R::draw; r.flow = true; r.minHz = 100.0f; r.maxHz = 8000.0f; r.smooth = 0.6;
            // The curve starts and ends at a y of 0.2, so it joins itself without a jump when it
            // repeats.
            r.curveLeft = { { 0.0f, 0.2f, 0.4f }, { 0.3f, 0.9f, -0.4f }, { 0.55f, 0.35f, 0.3f }, { 0.8f, 0.75f, -0.3f }, { 1.0f, 0.2f, 0.0f } }; } },
        { "017 Focused Texture", [] (R& r) {
            r.filterType = 1; r.minHz = 600.0f; r.maxHz = 1800.0f; r.resonance = 9.0f; r.quantization = 9; r.stereo = true;
            r.driveActive = true; r.driveAlgorithm = 2; r.driveMix = 0.35f; r.driveStereo = true;
            // The right channel takes the left seed plus 1000, as do the other presets with two
            // random channels. With equal seeds both channels would play the same values.
            r.left = R::randomValues (17, 16); r.right = R::randomValues (1017, 16); } },
        // Vowel-like band positions, the channels cycling in different orders.
        { "018 Formant Cycle", [] (R& r) {
            r.filterType = 1; r.minHz = 300.0f; r.maxHz = 3000.0f; r.resonance = 12.0f; r.motion = 2; r.numSteps = 10; r.stereo = true;
            // Both channels use the same five positions twice each: 0.15, 0.3, 0.45, 0.7 and 0.9,
            // or about 424, 599, 846, 1504 and 2383 Hz in this range of a factor of 10. They are
            // ordered so that the channels never share a position on the same step; keep that when
            // editing either list.
            r.left = { 0.45, 0.7, 0.9, 0.3, 0.15, 0.45, 0.9, 0.7, 0.15, 0.3 };
            r.right = { 0.15, 0.3, 0.45, 0.7, 0.9, 0.15, 0.7, 0.3, 0.9, 0.45 }; } },
        { "019 Formant Pattern", [] (R& r) {
            r.filterType = 1; r.minHz = 250.0f; r.maxHz = 3500.0f; r.resonance = 13.0f; r.numSteps = 12;
            r.left = { 0.7, 0.7, 0.2, 0.9, 0.45, 0.2, 0.7, 0.9, 0.3, 0.45, 0.9, 0.2 };
            r.bypassLeft = { 5, 11 }; } },
        { "020 Glassy Treble", [] (R& r) {
            r.filterType = 2; r.minHz = 2000.0f; r.maxHz = 12000.0f; r.resonance = 10.0f;
            r.driveActive = true; r.driveAlgorithm = 3; r.driveMix = 0.3f; r.effect[0] = 0.8f; r.effect[1] = 0.75f;
            // Eight values play twice across the default sixteen steps. The lower bound of 0.2
            // keeps the cutoff at about 2860 Hz or higher, although minHz is 2000.
            r.left = R::randomValues (20, 8, 0.2, 1.0); } },
        { "021 Gritty Colour", [] (R& r) {
            r.filterType = 1; r.minHz = 300.0f; r.maxHz = 5000.0f; r.quantization = 5; r.chainOrder = 2;
            // Slot 5 is the drive tone, which belongs to algorithm 1.
            r.driveActive = true; r.driveAlgorithm = 1; r.driveValue = 0.8f; r.driveMix = 0.7f; r.effect[5] = 0.7f;
            r.left = R::randomValues (21, 16); } },
        // Heavy drive, widened, linked to a stereo pattern with gaps.
        { "022 Gritty Drive", [] (R& r) {
            r.minHz = 150.0f; r.maxHz = 8000.0f; r.resonance = 4.0f; r.stereo = true;
            r.driveActive = true; r.driveAlgorithm = 1; r.driveValue = 0.9f; r.driveMix = 0.85f; r.driveStereo = true; r.driveLink = true;
            r.left = R::randomValues (22, 16); r.right = R::randomValues (1022, 16);
            // The gaps fall on different steps, so when one channel is bypassed the other still
            // plays.
            r.bypassLeft = { 4, 12 }; r.bypassRight = { 6, 14 }; } },
        { "023 Gritty Rhythm", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 6000.0f; r.resonance = 6.0f; r.shuffle = 0.2; r.smooth = 0.05;
            r.driveActive = true; r.driveAlgorithm = 2; r.driveValue = 0.8f; r.driveMix = 0.7f; r.driveLink = true;
            // Values start at 0.3, which is about 340 Hz here, so the steps that sound stay clear
            // of the bottom of the range.
            r.left = R::randomValues (23, 16, 0.3, 1.0);
            r.bypassLeft = { 1, 2, 5, 7, 9, 10, 13 }; } },
        // The first eight harmonics of 110 Hz, shuffled.
        { "024 Harmonics Steps", [] (R& r) {
            r.minHz = 110.0f; r.maxHz = 3520.0f; r.resonance = 10.0f; r.numSteps = 8; r.smooth = 0.0;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.6f; r.driveMix = 0.6f;
            // The range from 110 to 3520 Hz is five octaves, so harmonic n sits at log2(n) / 5:
            // the third gives 1.585 / 5 = 0.317 and the eighth 3 / 5 = 0.6. In list order these
            // are harmonics 1, 3, 2, 5, 4, 8, 6 and 7. Changing either end of the range puts the
            // values out of tune.
            r.left = { 0.0, 0.317, 0.2, 0.464, 0.4, 0.6, 0.517, 0.561 }; } },
        // Comb with negative feedback for notches, gliding slowly.
        { "025 Liquid Notch", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 4000.0f; r.resonance = 3.0f; r.smooth = 1.0; r.quantization = 5; r.flow = true;
            r.driveActive = true; r.driveAlgorithm = 3; r.driveMix = 0.8f; r.effect[0] = 0.5f; r.effect[1] = 0.2f;
            // Bounds of 0.2 and 0.8 hold the cutoff between about 364 and 2200 Hz, away from both
            // ends of the range.
            r.left = R::randomValues (25, 16, 0.2, 0.8); } },
        { "026 Low Emphasis", [] (R& r) {
            r.minHz = 50.0f; r.maxHz = 1200.0f; r.resonance = 12.0f;
            // Values stay below 0.7, so the cutoff stays under about 463 Hz even though maxHz is
            // 1200.
            r.left = R::randomValues (26, 16, 0.0, 0.7); } },
        { "027 Low Pattern", [] (R& r) {
            r.mode = R::binary; r.minHz = 60.0f; r.maxHz = 900.0f; r.resonance = 8.0f;
            r.left = { 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 }; } },
        { "028 Metallic Contour", [] (R& r) {
            r.mode = R::draw; r.filterType = 1; r.minHz = 300.0f; r.maxHz = 6000.0f; r.resonance = 10.0f;
            r.driveActive = true; r.driveAlgorithm = 3; r.driveMix = 0.6f; r.effect[1] = 0.85f;
            // First and last y are both 0.1, which closes the loop without a jump.
            r.curveLeft = { { 0.0f, 0.1f, 0.6f }, { 0.25f, 0.8f, 0.0f }, { 0.5f, 0.3f, -0.5f }, { 0.75f, 1.0f, 0.5f }, { 1.0f, 0.1f, 0.0f } }; } },
        // The right channel mirrors the left.
        { "029 Mid Filter", [] (R& r) {
            r.filterType = 1; r.minHz = 400.0f; r.maxHz = 3000.0f; r.resonance = 6.0f; r.stereo = true;
            r.left = R::randomValues (29, 16);
            // Relies on right being empty and left being filled first. On a logarithmic scale 1 -
            // v mirrors the cutoff about the geometric middle of the range, here about 1095 Hz: a
            // left step one octave above it puts the right one octave below.
            for (auto v : r.left) r.right.push_back (1.0 - v); } },
        { "030 Mid Harmonics", [] (R& r) {
            r.filterType = 1; r.minHz = 400.0f; r.maxHz = 3200.0f; r.resonance = 7.0f; r.chainOrder = 2;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.65f; r.driveMix = 0.6f; r.effect[4] = 0.3f;
            r.left = { 0.0, 0.5, 0.25, 0.75, 0.0, 0.58, 0.33, 0.92, 0.0, 0.5, 0.17, 0.67, 0.0, 0.42, 0.83, 0.25 };
            // The locked steps are the four at 0.0, the 400 Hz floor that the pattern returns to
            // on every fourth step.
            r.locks = { 0, 4, 8, 12 }; } },
        { "031 Mid Resonance", [] (R& r) {
            r.filterType = 1; r.minHz = 500.0f; r.maxHz = 2500.0f; r.resonance = 12.0f; r.numSteps = 32;
            // The count matches numSteps. With fewer values the pattern would repeat inside the
            // longer sequence.
            r.left = R::randomValues (31, 32); } },
        { "032 Mid Sequence", [] (R& r) {
            r.filterType = 1; r.minHz = 300.0f; r.maxHz = 3000.0f; r.resonance = 7.0f; r.numSteps = 32; r.flow = true; r.complexity = 0.8;
            r.left = R::randomValues (32, 32); } },
        { "033 Mids Steps", [] (R& r) {
            r.filterType = 1; r.minHz = 300.0f; r.maxHz = 2500.0f; r.numSteps = 8; r.quantization = 5; r.smooth = 0.0;
            r.left = { 0.2, 0.4, 0.6, 0.8, 0.3, 0.5, 0.7, 0.9 }; } },
        { "034 Notch Emphasis", [] (R& r) {
            r.filterType = 1; r.minHz = 400.0f; r.maxHz = 4000.0f; r.resonance = 11.0f;
            r.driveActive = true; r.driveAlgorithm = 3; r.driveMix = 0.7f; r.effect[1] = 0.15f;
            r.left = R::randomValues (34, 16); } },
        // High-pass accents; the steps between them are bypassed.
        { "035 Overtone Accent", [] (R& r) {
            r.filterType = 2; r.minHz = 1000.0f; r.maxHz = 10000.0f; r.resonance = 10.0f;
            r.left = { 0.9, 0.3, 0.3, 0.7, 0.3, 0.3, 1.0, 0.3, 0.3, 0.6, 0.3, 0.3, 0.8, 0.3, 0.5, 0.3 };
            // Steps 0, 3, 6, 9, 12 and 14 remain, at 0.9, 0.7, 1.0, 0.6, 0.8 and 0.5; the 0.3
            // values all sit on bypassed steps.
            r.bypassLeft = { 1, 2, 4, 5, 7, 8, 10, 11, 13, 15 }; } },
        { "036 Peak Sweep", [] (R& r) {
            r.mode = R::draw; r.filterType = 1; r.minHz = 100.0f; r.maxHz = 10000.0f; r.resonance = 12.0f; r.numSteps = 8;
            // Rises from 0 to 1 over the first 95 percent of the cycle and falls back in the last
            // 5 percent, so the sweep returns to its start before it repeats.
            r.curveLeft = { { 0.0f, 0.0f, 0.6f }, { 0.95f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } }; } },
        { "037 Resonance Flow", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 5000.0f; r.resonance = 11.0f; r.smooth = 0.9; r.quantization = 5; r.flow = true; r.complexity = 0.7;
            r.left = R::randomValues (37, 16); } },
        { "038 Resonance Pattern", [] (R& r) {
            r.minHz = 120.0f; r.maxHz = 4000.0f; r.resonance = 12.0f; r.numSteps = 12;
            r.left = R::randomValues (38, 12); } },
        { "039 Resonance Pulse", [] (R& r) {
            r.mode = R::binary; r.minHz = 200.0f; r.maxHz = 3000.0f; r.resonance = 12.0f; r.smooth = 0.05;
            r.left = { 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0 };
            // Bypass is separate from a value of 0: steps 2 and 4 are both 0, but only step 2 is
            // bypassed, and bypassed step 6 holds a 1.
            r.bypassLeft = { 2, 6, 9, 14 }; } },
        { "040 Rich Spectrum", [] (R& r) {
            r.minHz = 30.0f; r.maxHz = 16000.0f; r.stereo = true;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.4f; r.driveMix = 0.5f; r.driveStereo = true;
            r.left = R::randomValues (40, 16); r.right = R::randomValues (1040, 16); } },
        { "041 Rich Treble", [] (R& r) {
            r.filterType = 2; r.minHz = 1500.0f; r.maxHz = 14000.0f; r.stereo = true;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.45f; r.driveMix = 0.45f; r.driveStereo = true;
            r.left = R::randomValues (41, 16); r.right = R::randomValues (1041, 16); } },
        { "042 Rising Harmonics", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 6400.0f; r.resonance = 9.0f; r.numSteps = 12; r.smooth = 0.1;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.5f; r.driveMix = 0.4f;
            // Divides by 11, not 12, so that the twelve values run from exactly 0 to exactly 1.
            // The range is six octaves, so each step rises by 6/11 of an octave: 100 Hz, then
            // about 146 Hz, up to 6400 Hz. The divisor is a double, as an integer one would give 0
            // for every step but the last.
            for (int i = 0; i < 12; ++i) r.left.push_back (i / 11.0); } },
        { "043 Rolling Resonance", [] (R& r) {
            r.minHz = 80.0f; r.maxHz = 5000.0f; r.resonance = 10.0f; r.motion = 1; r.shuffle = 0.3; r.smooth = 0.4;
            // The seed is 143 here, while the other random patterns for the left channel use the
            // preset's own number. Replacing it with 43 would change the sound.
            r.left = R::randomValues (143, 16); } },
        // Infinity renews the unlocked steps every two passes; the locked ones hold the shape.
        { "044 Shifting Sequence", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 7000.0f; r.numSteps = 24; r.flow = true; r.complexity = 0.8;
            // The locks split the 24 steps into four groups of six and hold the first step of
            // each.
            r.infinity = true; r.infinitySteps = 2; r.locks = { 0, 6, 12, 18 };
            r.left = R::randomValues (44, 24); } },
        { "045 Signal Emphasis", [] (R& r) {
            r.minHz = 200.0f; r.maxHz = 4000.0f; r.resonance = 12.0f; r.dryWet = 0.65;
            r.left = R::randomValues (45, 16); } },
        // Skips from the start and disintegrates further over sixteen passes.
        { "046 Skipping Tone", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 4000.0f; r.resonance = 6.0f; r.shuffle = 0.6;
            r.disintegrate = true; r.disSteps = 16;
            r.left = R::randomValues (46, 16);
            r.bypassLeft = { 2, 3, 7, 10, 11, 15 }; } },
        { "047 Smooth Resonance", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 4000.0f; r.resonance = 10.0f; r.smooth = 1.0; r.flow = true; r.numSteps = 8; r.quantization = 5;
            r.left = R::randomValues (47, 8); } },
        { "048 Sound Bloom", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 6000.0f; r.dryWet = 0.85; r.grow = true; r.disSteps = 6;
            r.left = R::randomValues (48, 16);
            // Six steps sound from the start and the other ten begin bypassed, to come back over
            // six passes.
            r.bypassLeft = R::allBut (0, 15, { 0, 3, 6, 8, 11, 14 }); } },
        { "049 Sound Sweep", [] (R& r) {
            r.mode = R::draw; r.minHz = 60.0f; r.maxHz = 12000.0f; r.resonance = 8.0f; r.dryWet = 0.85; r.numSteps = 8;
            // Falls once from 1 to 0, so unlike a closed curve it jumps back to the top at each
            // repeat.
            r.curveLeft = { { 0.0f, 1.0f, -0.6f }, { 1.0f, 0.0f, 0.0f } }; } },
        { "050 Spectrum Emphasis", [] (R& r) {
            r.minHz = 30.0f; r.maxHz = 16000.0f; r.resonance = 11.0f;
            r.left = R::randomValues (50, 16); } },
        // Ping-pong in both channels; infinity renews the unlocked steps every eight passes.
        { "051 Spectrum Motion", [] (R& r) {
            r.minHz = 30.0f; r.maxHz = 16000.0f; r.motion = 2; r.stereo = true; r.flow = true; r.complexity = 0.9;
            // Steps 0 and 15 are the ends of the sequence, where the ping-pong turns round;
            // locking them keeps the turning points fixed.
            r.infinity = true; r.infinitySteps = 8; r.locks = { 0, 15 };
            r.left = R::randomValues (51, 16); r.right = R::randomValues (1051, 16); } },
        { "052 Spectrum Steps", [] (R& r) {
            r.minHz = 30.0f; r.maxHz = 16000.0f; r.resonance = 6.0f; r.smooth = 0.0;
            r.left = { 0.9, 0.9, 0.1, 0.1, 0.5, 0.5, 0.7, 0.7, 0.2, 0.2, 1.0, 1.0, 0.4, 0.4, 0.0, 0.0 }; } },
        // The channels turn in opposite directions.
        { "053 Spiral Pattern", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 5000.0f; r.resonance = 8.0f; r.stereo = true;
            r.left = { 0.0, 0.3, 0.6, 0.9, 0.1, 0.4, 0.7, 1.0, 0.2, 0.5, 0.8, 0.05, 0.35, 0.65, 0.95, 0.15 };
            // Appends to an empty right list after left is set. A left step of 0.3 gives 0.7 on
            // the right, so when one channel climbs the other falls by the same interval.
            for (auto v : r.left) r.right.push_back (1.0 - v); } },
        { "054 Spiral Resonance", [] (R& r) {
            r.mode = R::draw; r.filterType = 1; r.minHz = 150.0f; r.maxHz = 6000.0f; r.resonance = 11.0f; r.stereo = true;
            r.curveLeft = { { 0.0f, 0.5f, 0.0f }, { 0.2f, 1.0f, 0.4f }, { 0.45f, 0.0f, -0.4f }, { 0.7f, 0.8f, 0.0f }, { 0.85f, 0.3f, 0.0f }, { 1.0f, 0.5f, 0.0f } };
            // Needed because the channels differ: an empty right curve would fall back to the left
            // one. Each curve ends on its own starting y, 0.5 on the left and 0.9 on the right.
            r.curveRight = { { 0.0f, 0.9f, -0.3f }, { 0.25f, 0.1f, 0.0f }, { 0.5f, 0.8f, -0.3f }, { 0.75f, 0.3f, 0.0f }, { 1.0f, 0.9f, 0.0f } }; } },
        { "055 Swinging Pattern", [] (R& r) {
            r.minHz = 150.0f; r.maxHz = 6000.0f; r.resonance = 8.0f; r.shuffle = 0.8;
            r.left = R::randomValues (55, 16); } },
        { "056 Swinging Pulse", [] (R& r) {
            r.minHz = 150.0f; r.maxHz = 5000.0f; r.resonance = 7.0f; r.shuffle = 0.7; r.smooth = 0.05;
            r.driveActive = true; r.driveAlgorithm = 0; r.driveValue = 0.5f; r.driveMix = 0.5f; r.driveLink = true;
            r.left = R::randomValues (56, 16, 0.4, 1.0);
            // Of the odd steps only 7 and 15 still sound, so both halves share one rhythm. With
            // driveLink set, the drive drops out on the bypassed steps too.
            r.bypassLeft = { 1, 3, 5, 9, 11, 13 }; } },
        // The right channel runs half a cycle behind the left.
        { "057 Tone Orbit", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 4000.0f; r.motion = 2; r.stereo = true; r.smooth = 0.5;
            r.left = { 0.5, 0.69, 0.85, 0.96, 1.0, 0.96, 0.85, 0.69, 0.5, 0.31, 0.15, 0.04, 0.0, 0.04, 0.15, 0.31 };
            // Right step i copies left step i + 4, and the modulo wraps the last four to the
            // start: step 0 takes left[4] = 1.0 and step 12 takes left[0] = 0.5. The modulo must
            // equal the length of left, or the index misses values or runs past the end.
            for (int i = 0; i < 16; ++i) r.right.push_back (r.left[(size_t) ((i + 4) % 16)]); } },
        { "058 Treble Flow", [] (R& r) {
            r.filterType = 2; r.minHz = 1500.0f; r.maxHz = 14000.0f; r.smooth = 0.8; r.flow = true;
            r.left = R::randomValues (58, 16); } },
        { "059 Treble Groove", [] (R& r) {
            r.mode = R::binary; r.filterType = 2; r.minHz = 1200.0f; r.maxHz = 12000.0f; r.shuffle = 0.4;
            r.left = { 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 };
            r.bypassLeft = { 4, 12 }; } },
        { "060 Triplet Accent", [] (R& r) {
            r.minHz = 120.0f; r.maxHz = 6000.0f; r.resonance = 9.0f; r.numSteps = 12; r.quantization = 6;
            r.left = { 1.0, 0.4, 0.3, 0.8, 0.4, 0.3, 0.9, 0.4, 0.3, 0.7, 0.4, 0.3 };
            // Bypasses the last step of each group of three, leaving an accent of 0.7 to 1.0
            // followed by a 0.4.
            r.bypassLeft = { 2, 5, 8, 11 }; } },
        { "061 Triplet Steps", [] (R& r) {
            r.minHz = 120.0f; r.maxHz = 6000.0f; r.numSteps = 12; r.quantization = 8; r.smooth = 0.0;
            // Each value is held for a whole group of three steps, and without smoothing the line
            // moves in four plain jumps.
            r.left = { 0.5, 0.5, 0.5, 0.9, 0.9, 0.9, 0.1, 0.1, 0.1, 0.7, 0.7, 0.7 }; } },
        { "062 Velvet Signal", [] (R& r) {
            r.minHz = 80.0f; r.maxHz = 3000.0f; r.resonance = 2.0f; r.dryWet = 0.7; r.smooth = 0.9; r.quantization = 5;
            r.left = R::randomValues (62, 16); } },
        { "063 Velvet Timbre", [] (R& r) {
            r.filterType = 1; r.minHz = 200.0f; r.maxHz = 3000.0f; r.resonance = 2.5f; r.smooth = 0.8; r.chainOrder = 2;
            // Slots 2 and 3 are the lo-fi rate and tone for algorithm 4. With the effect first,
            // the filter follows it.
            r.driveActive = true; r.driveAlgorithm = 4; r.driveMix = 0.25f; r.effect[2] = 0.8f; r.effect[3] = 0.3f;
            r.left = R::randomValues (63, 16); } },
        // A wave that starts with most steps bypassed and grows back over twelve passes.
        { "064 Wave Bloom", [] (R& r) {
            r.minHz = 100.0f; r.maxHz = 7000.0f; r.resonance = 6.0f; r.smooth = 0.6; r.grow = true; r.disSteps = 12;
            // Dividing by 8 fits two full cycles into sixteen steps, between 0 and 1: step 2 is
            // the first peak at 1.0 and step 6 the first trough at 0.0.
            for (int i = 0; i < 16; ++i) r.left.push_back (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * i / 8.0));
            // The four steps that sound at first sit at 0.5, 1.0, about 0.85 and 0.0, so the full
            // height of the wave is heard before the other twelve return.
            r.bypassLeft = R::allBut (0, 15, { 0, 2, 9, 14 }); } },
        // Flow disintegration: the values sink over sixteen passes.
        { "065 Wave Drift", [] (R& r) {
            r.minHz = 80.0f; r.maxHz = 8000.0f; r.resonance = 5.0f; r.smooth = 0.7; r.numSteps = 32; r.flow = true;
            r.disintegrate = true; r.disSteps = 16;
            // One slow cycle over the 32 steps plus a weaker one three times as fast; at step 8
            // this gives 0.5 + 0.3 - 0.2 = 0.6. The amplitudes add up to 0.5, which keeps the sum
            // within 0 to 1, so raising one means lowering the other. The product starts with a
            // double, so i * 3 / 32.0 loses nothing to integer division.
            for (int i = 0; i < 32; ++i) r.left.push_back (0.5 + 0.3 * std::sin (juce::MathConstants<double>::twoPi * i / 32.0) + 0.2 * std::sin (juce::MathConstants<double>::twoPi * i * 3 / 32.0)); } },
    };
    // clang-format on
} // namespace QLFactoryPresetTable
