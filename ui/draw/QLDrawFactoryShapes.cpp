/*
 * Holds the built-in draw shapes as one constant table of literals and hands them out as
 * ready-made ShapePreset objects. Each row carries the text and the curve points of one shape, and
 * a row's position is the index by which the editor refers to it, so the order of the rows is part
 * of the interface. A static_assert ties the number of rows to numFactoryShapes. The first call of
 * factoryShapes runs buildTable, which copies the rows into an array of presets and gives them all
 * the same length. Later calls return that same array by const reference, so callers share it and
 * must copy a shape before changing it.
 */
#include "ui/draw/QLDrawFactoryShapes.h"

#include <iterator>

namespace QLDraw
{
    namespace
    {
        /** One literal row of the table; the points beyond numPoints are not used. */
        struct Entry
        {
            // Short key in lower case with underscores, different in every row. It cannot be
            // derived from the name: "clave_gate" is shown as "Clave 3-2", and "glide_up_stairs"
            // as "Gliding Stairs Up". The rows fill this struct by position, and the first four
            // fields all have the same type. Swapping two of them here, or two strings in a row,
            // therefore still compiles and silently puts the text in the wrong field.
            const char* id;
            // Readable title, free to hold spaces, digits and signs that the key avoids, as in
            // "Triangle x4" or "Sample & Hold". Its wording can change without touching the key or
            // the row's index, because buildTable copies each field separately and derives none
            // from another.
            const char* name;
            // One-line summary of the curve, written by hand. Nothing computes it from the points,
            // so the two have to be edited together. For example, "sine" promises a 25-point
            // approximation and has numPoints 25, while "early_triangle" promises a peak at one
            // fifth of the cycle and has its top point at x = 0.2.
            const char* description;
            // Group label, repeated in each row of the group. Rows with the same label stand next
            // to each other in blocks of five: 0 to 4 are "Original 5", 5 to 9 "Basics", and so on
            // up to "Hybrid Phrases" at 95 to 99. The label has to be spelled the same throughout
            // a block, since a differing string would count as another family. Inserting a row
            // inside a block also shifts the index of every shape after it.
            const char* family;
            // Number of points written in the row, counted by hand. It has to match the list: with
            // a smaller number the last points are dropped and the curve no longer reaches x = 1,
            // and with a larger one default points are copied in after the real end, which breaks
            // the rising order of x. Sampled curves show how the count arises: "sine" splits the
            // cycle into 24 equal parts of about 0.0417, which needs 25 points, and "sine_3" uses
            // 10 parts for each of its 3 cycles, which needs 31.
            int numPoints;
            // Curve points in rising x, from 0 to 1 as a fraction of the cycle. The third value
            // bends the stretch from its point to the next one, so the last point has 0 there.
            // Going by the row descriptions, a negative bend makes most of the change early and a
            // positive one late: "logarithmic_rise" starts with -0.8 and opens quickly,
            // "late_snap" uses 0.85 and speeds up towards the top. The fullest rows, such as
            // "stutter_8", hold 32 points, so Shape::maxPoints cannot go below 32. A row with more
            // points than maxPoints does not compile.
            Point points[Shape::maxPoints];
        };

        // Points are (x, y, curve). A vertical edge is two points 0.0012 apart; decays bend with -0.55 and
        // duck recoveries with -0.5; every value has at most 4 decimals and satisfies Shape::sanitise.
        // clang-format off
        constexpr Entry entries[] = {
            // 0
            { "sidechain_pump", "Sidechain Pump",
              "Short duck, curved recovery, full-level hold",
              "Original 5", 4, {
                  { 0, 0, 0 }, { 0.08f, 0, -0.5f }, { 0.72f, 1, 0 }, { 1, 1, 0 },
              } },
            // 1
            { "triangle_4", "Triangle x4",
              "Four even rises and falls, like the triangle reference",
              "Original 5", 9, {
                  { 0, 0, 0 }, { 0.125f, 1, 0 }, { 0.25f, 0, 0 }, { 0.375f, 1, 0 }, { 0.5f, 0, 0 },
                  { 0.625f, 1, 0 }, { 0.75f, 0, 0 }, { 0.875f, 1, 0 }, { 1, 0, 0 },
              } },
            // 2
            { "triple_pluck", "Triple Pluck",
              "Three curved decay pulses, then a longer rest",
              "Original 5", 13, {
                  { 0, 0, 0 }, { 0.0012f, 1, 0.75f }, { 0.0625f, 0.5f, -0.75f }, { 0.125f, 0, 0 }, { 0.25f, 0, 0 },
                  { 0.2512f, 1, 0.75f }, { 0.3125f, 0.5f, -0.75f }, { 0.375f, 0, 0 }, { 0.5f, 0, 0 }, { 0.5012f, 1, 0.75f },
                  { 0.5625f, 0.5f, -0.75f }, { 0.625f, 0, 0 }, { 1, 0, 0 },
              } },
            // 3
            { "rounded_pluck", "Rounded Pluck",
              "Fast curved rise, short hold, long curved decay",
              "Original 5", 7, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.125f, 1, 0 }, { 0.25f, 1, -0.55f }, { 0.5f, 0.25f, -0.3f },
                  { 0.8125f, 0, 0 }, { 1, 0, 0 },
              } },
            // 4
            { "stutter_4", "Stutter x4",
              "Four equal chops within one lane cycle",
              "Original 5", 17, {
                  { 0, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 }, { 0.2488f, 1, 0 }, { 0.25f, 0, 0 },
                  { 0.3738f, 0, 0 }, { 0.375f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 0.6238f, 0, 0 },
                  { 0.625f, 1, 0 }, { 0.7488f, 1, 0 }, { 0.75f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 },
                  { 0.9988f, 1, 0 }, { 1, 0, 0 },
              } },
            // 5
            { "sine", "Sine",
              "Rounded single-cycle motion; 25-point sine approximation",
              "Basics", 25, {
                  { 0, 0, 0 }, { 0.0417f, 0.017f, 0 }, { 0.0833f, 0.067f, 0 }, { 0.125f, 0.1464f, 0 }, { 0.1667f, 0.25f, 0 },
                  { 0.2083f, 0.3706f, 0 }, { 0.25f, 0.5f, 0 }, { 0.2917f, 0.6294f, 0 }, { 0.3333f, 0.75f, 0 }, { 0.375f, 0.8536f, 0 },
                  { 0.4167f, 0.933f, 0 }, { 0.4583f, 0.983f, 0 }, { 0.5f, 1, 0 }, { 0.5417f, 0.983f, 0 }, { 0.5833f, 0.933f, 0 },
                  { 0.625f, 0.8536f, 0 }, { 0.6667f, 0.75f, 0 }, { 0.7083f, 0.6294f, 0 }, { 0.75f, 0.5f, 0 }, { 0.7917f, 0.3706f, 0 },
                  { 0.8333f, 0.25f, 0 }, { 0.875f, 0.1464f, 0 }, { 0.9167f, 0.067f, 0 }, { 0.9583f, 0.017f, 0 }, { 1, 0, 0 },
              } },
            // 6
            { "triangle", "Triangle",
              "One symmetrical rise and fall across the lane",
              "Basics", 3, {
                  { 0, 0, 0 }, { 0.5f, 1, 0 }, { 1, 0, 0 },
              } },
            // 7
            { "saw_up", "Saw Up",
              "Steady rise, then a reset at the cycle boundary",
              "Basics", 2, {
                  { 0, 0, 0 }, { 1, 1, 0 },
              } },
            // 8
            { "saw_down", "Saw Down",
              "Steady fall, then a reset at the cycle boundary",
              "Basics", 2, {
                  { 0, 1, 0 }, { 1, 0, 0 },
              } },
            // 9
            { "square_gate", "Square Gate",
              "One half-cycle gate with a short falling edge",
              "Basics", 4, {
                  { 0, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 1, 0, 0 },
              } },
            // 10
            { "tight_duck", "Tight Duck",
              "Brief clearance with an early recovery",
              "Pumping", 4, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.375f, 1, 0 }, { 1, 1, 0 },
              } },
            // 11
            { "long_duck", "Long Duck",
              "Extended low hold with a late recovery",
              "Pumping", 4, {
                  { 0, 0, 0 }, { 0.25f, 0, -0.5f }, { 0.875f, 1, 0 }, { 1, 1, 0 },
              } },
            // 12
            { "late_snap", "Late Snap",
              "Slow opening that accelerates into a late snap",
              "Pumping", 4, {
                  { 0, 0, 0 }, { 0.0625f, 0, 0.85f }, { 0.75f, 1, 0 }, { 1, 1, 0 },
              } },
            // 13
            { "double_pump", "Double Pump",
              "Two equally spaced duck-and-recover cycles",
              "Pumping", 8, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.375f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 },
                  { 0.5625f, 0, -0.5f }, { 0.875f, 1, 0 }, { 1, 1, 0 },
              } },
            // 14
            { "two_stage_recovery", "Two-Stage Recovery",
              "Recover halfway, pause, then reopen fully",
              "Pumping", 6, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.3125f, 0.5f, 0 }, { 0.5f, 0.5f, -0.5f }, { 0.75f, 1, 0 },
                  { 1, 1, 0 },
              } },
            // 15
            { "short_pluck", "Short Pluck",
              "Immediate peak and a quick curved decay",
              "Plucks", 3, {
                  { 0, 1, -0.55f }, { 0.25f, 0, 0 }, { 1, 0, 0 },
              } },
            // 16
            { "reverse_swell", "Reverse Swell",
              "Delayed rising swell with a short closing tail",
              "Plucks", 4, {
                  { 0, 0, 0 }, { 0.25f, 0, 0.55f }, { 0.875f, 1, -0.55f }, { 1, 0, 0 },
              } },
            // 17
            { "triangle_pluck", "Triangle Pluck",
              "Fast linear attack, longer linear decay, then rest",
              "Plucks", 4, {
                  { 0, 0, 0 }, { 0.0625f, 1, 0 }, { 0.375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 18
            { "falling_echoes", "Falling Echoes",
              "Four decays that get quieter through the phrase",
              "Plucks", 13, {
                  { 0, 0, 0 }, { 0.0012f, 1, -0.55f }, { 0.1875f, 0, 0 }, { 0.25f, 0, 0 }, { 0.2512f, 0.8f, -0.55f },
                  { 0.4375f, 0, 0 }, { 0.5f, 0, 0 }, { 0.5012f, 0.6f, -0.55f }, { 0.6875f, 0, 0 }, { 0.75f, 0, 0 },
                  { 0.7512f, 0.4f, -0.55f }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 19
            { "heartbeat", "Heartbeat",
              "A strong hit and a quieter reply, then space",
              "Plucks", 7, {
                  { 0, 0, 0 }, { 0.0012f, 1, -0.55f }, { 0.125f, 0, 0 }, { 0.1875f, 0, 0 }, { 0.1887f, 0.6f, -0.55f },
                  { 0.3125f, 0, 0 }, { 1, 0, 0 },
              } },
            // 20
            { "stutter_8", "Stutter x8",
              "Eight short on/off gates per lane cycle",
              "Gates", 32, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 },
                  { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, 0 }, { 0.3113f, 1, 0 },
                  { 0.3125f, 0, 0 }, { 0.3738f, 0, 0 }, { 0.375f, 1, 0 }, { 0.4363f, 1, 0 }, { 0.4375f, 0, 0 },
                  { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.5613f, 1, 0 }, { 0.5625f, 0, 0 }, { 0.6238f, 0, 0 },
                  { 0.625f, 1, 0 }, { 0.6863f, 1, 0 }, { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 },
                  { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 }, { 0.9363f, 1, 0 },
                  { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 21
            { "triplet_gate", "Triplet Gate",
              "Three equally spaced gates per lane cycle",
              "Gates", 12, {
                  { 0, 1, 0 }, { 0.1655f, 1, 0 }, { 0.1667f, 0, 0 }, { 0.3321f, 0, 0 }, { 0.3333f, 1, 0 },
                  { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 0.6655f, 0, 0 }, { 0.6667f, 1, 0 }, { 0.8321f, 1, 0 },
                  { 0.8333f, 0, 0 }, { 1, 0, 0 },
              } },
            // 22
            { "swing_gate", "Swing Gate",
              "Four gates with the second and fourth delayed",
              "Gates", 16, {
                  { 0, 1, 0 }, { 0.1238f, 1, 0 }, { 0.125f, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 1, 0 },
                  { 0.4363f, 1, 0 }, { 0.4375f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.6238f, 1, 0 },
                  { 0.625f, 0, 0 }, { 0.8113f, 0, 0 }, { 0.8125f, 1, 0 }, { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 23
            { "gallop_gate", "Gallop Gate",
              "Two pairs of short gates with room between them",
              "Gates", 16, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 },
                  { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.5613f, 1, 0 },
                  { 0.5625f, 0, 0 }, { 0.6238f, 0, 0 }, { 0.625f, 1, 0 }, { 0.6863f, 1, 0 }, { 0.6875f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 24
            { "accelerating_gate", "Accelerating Gate",
              "Five gates with progressively shorter spacing",
              "Gates", 20, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 1, 0 },
                  { 0.3738f, 1, 0 }, { 0.375f, 0, 0 }, { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.6238f, 1, 0 },
                  { 0.625f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 },
                  { 0.8738f, 0, 0 }, { 0.875f, 1, 0 }, { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 25
            { "staircase_up", "Staircase Up",
              "Four held levels climbing across the cycle",
              "Steps & Hybrid", 8, {
                  { 0, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 0.3333f, 0 }, { 0.4988f, 0.3333f, 0 }, { 0.5f, 0.6667f, 0 },
                  { 0.7488f, 0.6667f, 0 }, { 0.75f, 1, 0 }, { 1, 1, 0 },
              } },
            // 26
            { "staircase_down", "Staircase Down",
              "Four held levels descending across the cycle",
              "Steps & Hybrid", 8, {
                  { 0, 1, 0 }, { 0.2488f, 1, 0 }, { 0.25f, 0.6667f, 0 }, { 0.4988f, 0.6667f, 0 }, { 0.5f, 0.3333f, 0 },
                  { 0.7488f, 0.3333f, 0 }, { 0.75f, 0, 0 }, { 1, 0, 0 },
              } },
            // 27
            { "staircase_arch", "Staircase Arch",
              "Step upward to a peak, then descend into the loop",
              "Steps & Hybrid", 9, {
                  { 0, 0.25f, 0 }, { 0.1863f, 0.25f, 0 }, { 0.1875f, 0.5f, 0 }, { 0.3738f, 0.5f, 0 }, { 0.375f, 0.75f, 0 },
                  { 0.5613f, 0.75f, 0 }, { 0.5625f, 1, 0 }, { 0.75f, 1, 0 }, { 1, 0.25f, 0 },
              } },
            // 28
            { "sample_hold", "Sample & Hold",
              "Eight fixed, irregular levels; repeats deterministically",
              "Steps & Hybrid", 16, {
                  { 0, 0.6f, 0 }, { 0.1238f, 0.6f, 0 }, { 0.125f, 0.15f, 0 }, { 0.2488f, 0.15f, 0 }, { 0.25f, 0.85f, 0 },
                  { 0.3738f, 0.85f, 0 }, { 0.375f, 0.4f, 0 }, { 0.4988f, 0.4f, 0 }, { 0.5f, 0.95f, 0 }, { 0.6238f, 0.95f, 0 },
                  { 0.625f, 0.05f, 0 }, { 0.7488f, 0.05f, 0 }, { 0.75f, 0.7f, 0 }, { 0.8738f, 0.7f, 0 }, { 0.875f, 0.3f, 0 },
                  { 1, 0.3f, 0 },
              } },
            // 29
            { "hybrid_phrase", "Hybrid Phrase",
              "A mixed phrase of curves, gates, peaks and terraces",
              "Steps & Hybrid", 18, {
                  { 0, 0, 0.6f }, { 0.2488f, 1, 0 }, { 0.25f, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 1, 0 },
                  { 0.4363f, 1, 0 }, { 0.4375f, 0, 0 }, { 0.5f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.625f, 0, 0 },
                  { 0.6863f, 0, 0 }, { 0.6875f, 0.4f, 0 }, { 0.7488f, 0.4f, 0 }, { 0.75f, 0.6f, 0 }, { 0.8113f, 0.6f, 0 },
                  { 0.8125f, 0.8f, 0 }, { 0.9363f, 0.8f, 0 }, { 1, 0.5f, 0 },
              } },
            // 30
            { "exponential_rise", "Exponential Rise",
              "An accelerating rise across the whole cycle",
              "Curved Waves", 2, {
                  { 0, 0, 1 }, { 1, 1, 0 },
              } },
            // 31
            { "logarithmic_rise", "Logarithmic Rise",
              "Open quickly, then approach the peak slowly",
              "Curved Waves", 2, {
                  { 0, 0, -0.8f }, { 1, 1, 0 },
              } },
            // 32
            { "rounded_triangle", "Rounded Triangle",
              "Early-bending rise and late-bending fall give a broad crown",
              "Curved Waves", 3, {
                  { 0, 0, -0.55f }, { 0.5f, 1, 0.55f }, { 1, 0, 0 },
              } },
            // 33
            { "pointed_arch", "Pointed Arch",
              "Late-bending rise and early-bending fall give a narrow crest",
              "Curved Waves", 3, {
                  { 0, 0, 0.65f }, { 0.5f, 1, -0.65f }, { 1, 0, 0 },
              } },
            // 34
            { "soft_square", "Soft Square",
              "Wide high plateau with curved opening and closing ramps",
              "Curved Waves", 5, {
                  { 0, 0, -0.5f }, { 0.1875f, 1, 0 }, { 0.8125f, 1, 0.5f }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 35
            { "early_triangle", "Early Triangle",
              "Peak at one fifth of the cycle, then descend slowly",
              "Skewed Waves", 3, {
                  { 0, 0, 0 }, { 0.2f, 1, 0 }, { 1, 0, 0 },
              } },
            // 36
            { "late_triangle", "Late Triangle",
              "Long linear rise with a short closing fall",
              "Skewed Waves", 3, {
                  { 0, 0, 0 }, { 0.8125f, 1, 0 }, { 1, 0, 0 },
              } },
            // 37
            { "triangle_2", "Triangle x2",
              "Two even triangular sweeps per cycle",
              "Skewed Waves", 5, {
                  { 0, 0, 0 }, { 0.25f, 1, 0 }, { 0.5f, 0, 0 }, { 0.75f, 1, 0 }, { 1, 0, 0 },
              } },
            // 38
            { "trapezoid", "Trapezoid",
              "Linear attack, long full-level hold, linear release",
              "Skewed Waves", 4, {
                  { 0, 0, 0 }, { 0.1875f, 1, 0 }, { 0.8125f, 1, 0 }, { 1, 0, 0 },
              } },
            // 39
            { "double_hump", "Double Hump",
              "A large rounded crest followed by a smaller late crest",
              "Skewed Waves", 5, {
                  { 0, 0, -0.55f }, { 0.3125f, 1, 0.55f }, { 0.625f, 0.2f, -0.55f }, { 0.8125f, 0.55f, 0.55f }, { 1, 0, 0 },
              } },
            // 40
            { "four_pumps", "Four Pumps",
              "Four low holds and curved recoveries in one lane cycle",
              "Ducking Phrases", 16, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.1875f, 1, 0 }, { 0.2488f, 1, 0 }, { 0.25f, 0, 0 },
                  { 0.3125f, 0, -0.5f }, { 0.4375f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 0.5625f, 0, -0.5f },
                  { 0.6875f, 1, 0 }, { 0.7488f, 1, 0 }, { 0.75f, 0, 0 }, { 0.8125f, 0, -0.5f }, { 0.9375f, 1, 0 },
                  { 1, 1, 0 },
              } },
            // 41
            { "offbeat_duck", "Offbeat Duck",
              "Stay open on the downbeat and duck in the middle",
              "Ducking Phrases", 6, {
                  { 0, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 0.5625f, 0, -0.5f }, { 0.875f, 1, 0 },
                  { 1, 1, 0 },
              } },
            // 42
            { "swing_duck", "Swing Duck",
              "Four recoveries with the second and fourth ducks delayed",
              "Ducking Phrases", 16, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.25f, 1, 0 }, { 0.3113f, 1, 0 }, { 0.3125f, 0, 0 },
                  { 0.375f, 0, -0.5f }, { 0.4375f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 0.5625f, 0, -0.5f },
                  { 0.75f, 1, 0 }, { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 }, { 0.875f, 0, -0.5f }, { 0.9375f, 1, 0 },
                  { 1, 1, 0 },
              } },
            // 43
            { "triplet_pump", "Triplet Pump",
              "Three equally spaced curved recoveries with short low holds",
              "Ducking Phrases", 12, {
                  { 0, 0, 0 }, { 0.0417f, 0, -0.5f }, { 0.25f, 1, 0 }, { 0.3321f, 1, 0 }, { 0.3333f, 0, 0 },
                  { 0.375f, 0, -0.5f }, { 0.5833f, 1, 0 }, { 0.6655f, 1, 0 }, { 0.6667f, 0, 0 }, { 0.7083f, 0, -0.5f },
                  { 0.9167f, 1, 0 }, { 1, 1, 0 },
              } },
            // 44
            { "alternating_duck", "Alternating Duck",
              "A deep first duck and a shallower, longer second duck",
              "Ducking Phrases", 8, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.3125f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0.5f, 0 },
                  { 0.625f, 0.5f, -0.5f }, { 0.9375f, 1, 0 }, { 1, 1, 0 },
              } },
            // 45
            { "s_curve_pump", "S-Curve Pump",
              "Slow opening, fast middle recovery, then a soft landing",
              "Recovery Contours", 19, {
                  { 0, 0, 0 }, { 0.0625f, 0, 0 }, { 0.1094f, 0.0112f, 0 }, { 0.1562f, 0.043f, 0 }, { 0.2031f, 0.0923f, 0 },
                  { 0.25f, 0.1562f, 0 }, { 0.2969f, 0.2319f, 0 }, { 0.3438f, 0.3164f, 0 }, { 0.3906f, 0.4067f, 0 }, { 0.4375f, 0.5f, 0 },
                  { 0.4844f, 0.5933f, 0 }, { 0.5312f, 0.6836f, 0 }, { 0.5781f, 0.7681f, 0 }, { 0.625f, 0.8438f, 0 }, { 0.6719f, 0.9077f, 0 },
                  { 0.7188f, 0.957f, 0 }, { 0.7656f, 0.9888f, 0 }, { 0.8125f, 1, 0 }, { 1, 1, 0 },
              } },
            // 46
            { "overshoot_pump", "Overshoot Pump",
              "Recover to a peak, settle to a lower sustained level",
              "Recovery Contours", 5, {
                  { 0, 0, 0 }, { 0.04f, 0, -0.45f }, { 0.3f, 1, 0.25f }, { 0.6f, 0.65f, 0 }, { 1, 0.65f, 0 },
              } },
            // 47
            { "stair_pump", "Stair Pump",
              "Open through three stepped plateaus before reaching full level",
              "Recovery Contours", 8, {
                  { 0, 0.25f, 0 }, { 0.1863f, 0.25f, 0 }, { 0.1875f, 0.5f, 0 }, { 0.3738f, 0.5f, 0 }, { 0.375f, 0.75f, 0 },
                  { 0.5613f, 0.75f, 0 }, { 0.5625f, 1, 0 }, { 1, 1, 0 },
              } },
            // 48
            { "bounce_pump", "Bounce Pump",
              "Recover quickly, dip again, then reopen more slowly",
              "Recovery Contours", 5, {
                  { 0, 0, -0.5f }, { 0.1875f, 1, 0 }, { 0.375f, 0.35f, 0.3f }, { 0.875f, 1, 0 }, { 1, 1, 0 },
              } },
            // 49
            { "end_duck", "End Duck",
              "Hold full level, then close before the cycle resets",
              "Recovery Contours", 4, {
                  { 0, 1, 0 }, { 0.75f, 1, 0.5f }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 50
            { "adsr_short", "Short ADSR",
              "Fast attack, lower sustain, and a short release into silence",
              "Envelopes", 6, {
                  { 0, 0, -0.5f }, { 0.0625f, 1, -0.55f }, { 0.1875f, 0.5f, 0 }, { 0.375f, 0.5f, -0.55f }, { 0.5f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 51
            { "adsr_long", "Long ADSR",
              "Moderate attack, high sustained shelf, and a late release",
              "Envelopes", 5, {
                  { 0, 0, -0.3f }, { 0.25f, 1, -0.55f }, { 0.375f, 0.8f, 0 }, { 0.8125f, 0.8f, -0.55f }, { 1, 0, 0 },
              } },
            // 52
            { "slow_bloom", "Slow Bloom",
              "Gradual curved attack followed by a spacious release",
              "Envelopes", 3, {
                  { 0, 0, 0.5f }, { 0.625f, 1, -0.55f }, { 1, 0, 0 },
              } },
            // 53
            { "double_attack", "Double Attack",
              "Reach full level twice before falling to a short sustain",
              "Envelopes", 8, {
                  { 0, 0, -0.5f }, { 0.0625f, 1, -0.55f }, { 0.1875f, 0.4f, -0.5f }, { 0.25f, 1, -0.55f }, { 0.4375f, 0.5f, 0 },
                  { 0.625f, 0.5f, -0.55f }, { 0.75f, 0, 0 }, { 1, 0, 0 },
              } },
            // 54
            { "gated_release", "Gated Release",
              "A long full-level sustain with two small release steps",
              "Envelopes", 7, {
                  { 0, 1, 0 }, { 0.6238f, 1, 0 }, { 0.625f, 0.75f, 0 }, { 0.7488f, 0.75f, 0 }, { 0.75f, 0.5f, 0 },
                  { 0.9988f, 0.5f, 0 }, { 1, 0, 0 },
              } },
            // 55
            { "pluck_4", "Pluck x4",
              "Four equally spaced curved decays with gaps between them",
              "Pluck Patterns", 12, {
                  { 0, 1, -0.55f }, { 0.18f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, -0.55f }, { 0.43f, 0, 0 },
                  { 0.4988f, 0, 0 }, { 0.5f, 1, -0.55f }, { 0.68f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, -0.55f },
                  { 0.93f, 0, 0 }, { 1, 0, 0 },
              } },
            // 56
            { "triplet_plucks", "Triplet Plucks",
              "Three evenly spaced decays spanning the complete cycle",
              "Pluck Patterns", 9, {
                  { 0, 1, -0.55f }, { 0.25f, 0, 0 }, { 0.3321f, 0, 0 }, { 0.3333f, 1, -0.55f }, { 0.5833f, 0, 0 },
                  { 0.6655f, 0, 0 }, { 0.6667f, 1, -0.55f }, { 0.9167f, 0, 0 }, { 1, 0, 0 },
              } },
            // 57
            { "offbeat_plucks", "Offbeat Plucks",
              "Four decays on alternating eighth-cycle offbeats",
              "Pluck Patterns", 14, {
                  { 0, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, -0.55f }, { 0.1875f, 0, 0 }, { 0.3738f, 0, 0 },
                  { 0.375f, 1, -0.55f }, { 0.4375f, 0, 0 }, { 0.6238f, 0, 0 }, { 0.625f, 1, -0.55f }, { 0.6875f, 0, 0 },
                  { 0.8738f, 0, 0 }, { 0.875f, 1, -0.55f }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 58
            { "rising_echoes", "Rising Echoes",
              "Four decays that grow from a quiet pickup to full level",
              "Pluck Patterns", 12, {
                  { 0, 0.4f, -0.55f }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 0.6f, -0.55f }, { 0.4375f, 0, 0 },
                  { 0.4988f, 0, 0 }, { 0.5f, 0.8f, -0.55f }, { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, -0.55f },
                  { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 59
            { "dotted_echoes", "Dotted Echoes",
              "Six decays separated by three sixteenth-cycle divisions",
              "Pluck Patterns", 18, {
                  { 0, 0, 0 }, { 0.0012f, 1, -0.55f }, { 0.125f, 0, 0 }, { 0.1875f, 0, 0 }, { 0.1887f, 0.9f, -0.55f },
                  { 0.3125f, 0, 0 }, { 0.375f, 0, 0 }, { 0.3762f, 0.8f, -0.55f }, { 0.5f, 0, 0 }, { 0.5625f, 0, 0 },
                  { 0.5637f, 0.7f, -0.55f }, { 0.6875f, 0, 0 }, { 0.75f, 0, 0 }, { 0.7512f, 0.6f, -0.55f }, { 0.875f, 0, 0 },
                  { 0.9375f, 0, 0 }, { 0.9387f, 0.5f, -0.55f }, { 1, 0, 0 },
              } },
            // 60
            { "late_burst", "Late Burst",
              "Silence followed by four fast gates in the final quarter",
              "Ratchets", 18, {
                  { 0, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.78f, 1, 0 }, { 0.7812f, 0, 0 },
                  { 0.8113f, 0, 0 }, { 0.8125f, 1, 0 }, { 0.8426f, 1, 0 }, { 0.8438f, 0, 0 }, { 0.8738f, 0, 0 },
                  { 0.875f, 1, 0 }, { 0.905f, 1, 0 }, { 0.9062f, 0, 0 }, { 0.9363f, 0, 0 }, { 0.9375f, 1, 0 },
                  { 0.9676f, 1, 0 }, { 0.9688f, 0, 0 }, { 1, 0, 0 },
              } },
            // 61
            { "decelerating_gate", "Decelerating Gate",
              "Five gates spread progressively farther apart",
              "Ratchets", 20, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 },
                  { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 1, 0 }, { 0.3738f, 1, 0 },
                  { 0.375f, 0, 0 }, { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.6238f, 1, 0 }, { 0.625f, 0, 0 },
                  { 0.8738f, 0, 0 }, { 0.875f, 1, 0 }, { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 62
            { "middle_roll", "Middle Roll",
              "Six short gates clustered in the middle of the cycle",
              "Ratchets", 26, {
                  { 0, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 1, 0 }, { 0.3426f, 1, 0 }, { 0.3438f, 0, 0 },
                  { 0.3738f, 0, 0 }, { 0.375f, 1, 0 }, { 0.405f, 1, 0 }, { 0.4062f, 0, 0 }, { 0.4363f, 0, 0 },
                  { 0.4375f, 1, 0 }, { 0.4676f, 1, 0 }, { 0.4688f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 1, 0 },
                  { 0.53f, 1, 0 }, { 0.5312f, 0, 0 }, { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.5926f, 1, 0 },
                  { 0.5938f, 0, 0 }, { 0.6238f, 0, 0 }, { 0.625f, 1, 0 }, { 0.655f, 1, 0 }, { 0.6562f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 63
            { "ratchet_pairs", "Ratchet Pairs",
              "Two clusters of three tight gates with a long gap",
              "Ratchets", 24, {
                  { 0, 1, 0 }, { 0.03f, 1, 0 }, { 0.0312f, 0, 0 }, { 0.0613f, 0, 0 }, { 0.0625f, 1, 0 },
                  { 0.0926f, 1, 0 }, { 0.0938f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 }, { 0.155f, 1, 0 },
                  { 0.1562f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.53f, 1, 0 }, { 0.5312f, 0, 0 },
                  { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.5926f, 1, 0 }, { 0.5938f, 0, 0 }, { 0.6238f, 0, 0 },
                  { 0.625f, 1, 0 }, { 0.655f, 1, 0 }, { 0.6562f, 0, 0 }, { 1, 0, 0 },
              } },
            // 64
            { "build_roll", "Build Roll",
              "Quarter-cycle hits lead into a dense final gate roll",
              "Ratchets", 32, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, 0 },
                  { 0.3113f, 1, 0 }, { 0.3125f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.5613f, 1, 0 },
                  { 0.5625f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.7738f, 1, 0 }, { 0.775f, 0, 0 },
                  { 0.7988f, 0, 0 }, { 0.8f, 1, 0 }, { 0.8238f, 1, 0 }, { 0.825f, 0, 0 }, { 0.8488f, 0, 0 },
                  { 0.85f, 1, 0 }, { 0.8738f, 1, 0 }, { 0.875f, 0, 0 }, { 0.8988f, 0, 0 }, { 0.9f, 1, 0 },
                  { 0.9238f, 1, 0 }, { 0.925f, 0, 0 }, { 0.9488f, 0, 0 }, { 0.95f, 1, 0 }, { 0.9738f, 1, 0 },
                  { 0.975f, 0, 0 }, { 1, 0, 0 },
              } },
            // 65
            { "tresillo_gate", "Tresillo Gate",
              "Three gates arranged in a 3-3-2 eighth-cycle grouping",
              "Syncopated Gates", 12, {
                  { 0, 1, 0 }, { 0.1238f, 1, 0 }, { 0.125f, 0, 0 }, { 0.3738f, 0, 0 }, { 0.375f, 1, 0 },
                  { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.8738f, 1, 0 },
                  { 0.875f, 0, 0 }, { 1, 0, 0 },
              } },
            // 66
            { "clave_gate", "Clave 3-2",
              "Five gates arranged as a three-hit group and a two-hit reply",
              "Syncopated Gates", 20, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1863f, 0, 0 }, { 0.1875f, 1, 0 },
                  { 0.2488f, 1, 0 }, { 0.25f, 0, 0 }, { 0.3738f, 0, 0 }, { 0.375f, 1, 0 }, { 0.4363f, 1, 0 },
                  { 0.4375f, 0, 0 }, { 0.6238f, 0, 0 }, { 0.625f, 1, 0 }, { 0.6863f, 1, 0 }, { 0.6875f, 0, 0 },
                  { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 }, { 1, 0, 0 },
              } },
            // 67
            { "offbeat_gate", "Offbeat Gate",
              "Four short gates halfway between quarter-cycle downbeats",
              "Syncopated Gates", 18, {
                  { 0, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 }, { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 },
                  { 0.3738f, 0, 0 }, { 0.375f, 1, 0 }, { 0.4363f, 1, 0 }, { 0.4375f, 0, 0 }, { 0.6238f, 0, 0 },
                  { 0.625f, 1, 0 }, { 0.6863f, 1, 0 }, { 0.6875f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 },
                  { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 68
            { "five_gate", "Five Gates",
              "Five equally spaced pulses across the lane cycle",
              "Syncopated Gates", 20, {
                  { 0, 1, 0 }, { 0.0988f, 1, 0 }, { 0.1f, 0, 0 }, { 0.1988f, 0, 0 }, { 0.2f, 1, 0 },
                  { 0.2988f, 1, 0 }, { 0.3f, 0, 0 }, { 0.3988f, 0, 0 }, { 0.4f, 1, 0 }, { 0.4988f, 1, 0 },
                  { 0.5f, 0, 0 }, { 0.5988f, 0, 0 }, { 0.6f, 1, 0 }, { 0.6988f, 1, 0 }, { 0.7f, 0, 0 },
                  { 0.7988f, 0, 0 }, { 0.8f, 1, 0 }, { 0.8988f, 1, 0 }, { 0.9f, 0, 0 }, { 1, 0, 0 },
              } },
            // 69
            { "broken_sixteenths", "Broken Sixteenths",
              "Seven short gates with uneven gaps on a sixteenth grid",
              "Syncopated Gates", 28, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 },
                  { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, 0 }, { 0.3113f, 1, 0 },
                  { 0.3125f, 0, 0 }, { 0.4363f, 0, 0 }, { 0.4375f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 },
                  { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.6238f, 1, 0 }, { 0.625f, 0, 0 }, { 0.7488f, 0, 0 },
                  { 0.75f, 1, 0 }, { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 },
                  { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 70
            { "widening_gates", "Widening Gates",
              "Four gates progressively increase their open time",
              "Gate Motion", 16, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 },
                  { 0.2488f, 1, 0 }, { 0.25f, 0, 0 }, { 0.3738f, 0, 0 }, { 0.375f, 1, 0 }, { 0.5613f, 1, 0 },
                  { 0.5625f, 0, 0 }, { 0.6863f, 0, 0 }, { 0.6875f, 1, 0 }, { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 71
            { "narrowing_gates", "Narrowing Gates",
              "Four gates progressively shorten their open time",
              "Gate Motion", 16, {
                  { 0, 1, 0 }, { 0.2488f, 1, 0 }, { 0.25f, 0, 0 }, { 0.3738f, 0, 0 }, { 0.375f, 1, 0 },
                  { 0.5613f, 1, 0 }, { 0.5625f, 0, 0 }, { 0.6863f, 0, 0 }, { 0.6875f, 1, 0 }, { 0.8113f, 1, 0 },
                  { 0.8125f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 }, { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 72
            { "long_short_gates", "Long-Short Gates",
              "Alternate wide and narrow gates across four beats",
              "Gate Motion", 16, {
                  { 0, 1, 0 }, { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, 0 },
                  { 0.3113f, 1, 0 }, { 0.3125f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.6863f, 1, 0 },
                  { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 73
            { "notch_pair", "Notch Pair",
              "Two brief silent notches cut into a sustained high level",
              "Gate Motion", 10, {
                  { 0, 1, 0 }, { 0.2488f, 1, 0 }, { 0.25f, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 1, 0 },
                  { 0.7488f, 1, 0 }, { 0.75f, 0, 0 }, { 0.8113f, 0, 0 }, { 0.8125f, 1, 0 }, { 1, 1, 0 },
              } },
            // 74
            { "broken_sustain", "Broken Sustain",
              "A held level interrupted by three differently sized gaps",
              "Gate Motion", 14, {
                  { 0, 1, 0 }, { 0.1863f, 1, 0 }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, 0 },
                  { 0.4363f, 1, 0 }, { 0.4375f, 0, 0 }, { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.7488f, 1, 0 },
                  { 0.75f, 0, 0 }, { 0.9363f, 0, 0 }, { 0.9375f, 1, 0 }, { 1, 1, 0 },
              } },
            // 75
            { "accented_eighths", "Accented Eighths",
              "Eight gates with alternating strong hits and quieter pulses",
              "Accent Sequences", 32, {
                  { 0, 1, 0 }, { 0.0613f, 1, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 0.5f, 0 },
                  { 0.1863f, 0.5f, 0 }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 1, 0 }, { 0.3113f, 1, 0 },
                  { 0.3125f, 0, 0 }, { 0.3738f, 0, 0 }, { 0.375f, 0.5f, 0 }, { 0.4363f, 0.5f, 0 }, { 0.4375f, 0, 0 },
                  { 0.4988f, 0, 0 }, { 0.5f, 1, 0 }, { 0.5613f, 1, 0 }, { 0.5625f, 0, 0 }, { 0.6238f, 0, 0 },
                  { 0.625f, 0.5f, 0 }, { 0.6863f, 0.5f, 0 }, { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 },
                  { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 0.5f, 0 }, { 0.9363f, 0.5f, 0 },
                  { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 76
            { "crescendo_gates", "Crescendo Gates",
              "Four broad gates grow in level across the phrase",
              "Accent Sequences", 16, {
                  { 0, 0.4f, 0 }, { 0.1863f, 0.4f, 0 }, { 0.1875f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 0.6f, 0 },
                  { 0.4363f, 0.6f, 0 }, { 0.4375f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 0.8f, 0 }, { 0.6863f, 0.8f, 0 },
                  { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 }, { 0.75f, 1, 0 }, { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 },
                  { 1, 0, 0 },
              } },
            // 77
            { "alternating_accents", "Alternating Accents",
              "Six gates alternate full-level hits and soft replies",
              "Accent Sequences", 24, {
                  { 0, 1, 0 }, { 0.0821f, 1, 0 }, { 0.0833f, 0, 0 }, { 0.1655f, 0, 0 }, { 0.1667f, 0.5f, 0 },
                  { 0.2488f, 0.5f, 0 }, { 0.25f, 0, 0 }, { 0.3321f, 0, 0 }, { 0.3333f, 1, 0 }, { 0.4155f, 1, 0 },
                  { 0.4167f, 0, 0 }, { 0.4988f, 0, 0 }, { 0.5f, 0.5f, 0 }, { 0.5821f, 0.5f, 0 }, { 0.5833f, 0, 0 },
                  { 0.6655f, 0, 0 }, { 0.6667f, 1, 0 }, { 0.7488f, 1, 0 }, { 0.75f, 0, 0 }, { 0.8321f, 0, 0 },
                  { 0.8333f, 0.5f, 0 }, { 0.9155f, 0.5f, 0 }, { 0.9167f, 0, 0 }, { 1, 0, 0 },
              } },
            // 78
            { "ghost_note_phrase", "Ghost Note Phrase",
              "Three strong gates surrounded by four short quiet pickups",
              "Accent Sequences", 28, {
                  { 0, 0.5f, 0 }, { 0.0613f, 0.5f, 0 }, { 0.0625f, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 1, 0 },
                  { 0.2488f, 1, 0 }, { 0.25f, 0, 0 }, { 0.3113f, 0, 0 }, { 0.3125f, 0.5f, 0 }, { 0.3738f, 0.5f, 0 },
                  { 0.375f, 0, 0 }, { 0.4363f, 0, 0 }, { 0.4375f, 0.5f, 0 }, { 0.4988f, 0.5f, 0 }, { 0.5f, 0, 0 },
                  { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.6863f, 1, 0 }, { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 },
                  { 0.75f, 0.5f, 0 }, { 0.8113f, 0.5f, 0 }, { 0.8125f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 },
                  { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 79
            { "terraced_gate", "Terraced Gate",
              "A sustained gate moves through four levels before closing",
              "Accent Sequences", 10, {
                  { 0, 1, 0 }, { 0.1863f, 1, 0 }, { 0.1875f, 0.8f, 0 }, { 0.3738f, 0.8f, 0 }, { 0.375f, 0.6f, 0 },
                  { 0.5613f, 0.6f, 0 }, { 0.5625f, 0.4f, 0 }, { 0.7488f, 0.4f, 0 }, { 0.75f, 0, 0 }, { 1, 0, 0 },
              } },
            // 80
            { "staircase_8", "Staircase x8",
              "Eight held levels rise evenly from minimum to maximum",
              "Step Sequences", 16, {
                  { 0, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 0.1429f, 0 }, { 0.2488f, 0.1429f, 0 }, { 0.25f, 0.2857f, 0 },
                  { 0.3738f, 0.2857f, 0 }, { 0.375f, 0.4286f, 0 }, { 0.4988f, 0.4286f, 0 }, { 0.5f, 0.5714f, 0 }, { 0.6238f, 0.5714f, 0 },
                  { 0.625f, 0.7143f, 0 }, { 0.7488f, 0.7143f, 0 }, { 0.75f, 0.8571f, 0 }, { 0.8738f, 0.8571f, 0 }, { 0.875f, 1, 0 },
                  { 1, 1, 0 },
              } },
            // 81
            { "zigzag_steps", "Zigzag Steps",
              "Alternate high and low terraces in an eight-step pattern",
              "Step Sequences", 16, {
                  { 0, 0.8f, 0 }, { 0.1238f, 0.8f, 0 }, { 0.125f, 0.2f, 0 }, { 0.2488f, 0.2f, 0 }, { 0.25f, 0.8f, 0 },
                  { 0.3738f, 0.8f, 0 }, { 0.375f, 0.2f, 0 }, { 0.4988f, 0.2f, 0 }, { 0.5f, 0.8f, 0 }, { 0.6238f, 0.8f, 0 },
                  { 0.625f, 0.2f, 0 }, { 0.7488f, 0.2f, 0 }, { 0.75f, 0.8f, 0 }, { 0.8738f, 0.8f, 0 }, { 0.875f, 0.2f, 0 },
                  { 1, 0.2f, 0 },
              } },
            // 82
            { "pendulum_steps", "Pendulum Steps",
              "Climb in quarter-level steps and descend toward the loop",
              "Step Sequences", 16, {
                  { 0, 0, 0 }, { 0.1238f, 0, 0 }, { 0.125f, 0.25f, 0 }, { 0.2488f, 0.25f, 0 }, { 0.25f, 0.5f, 0 },
                  { 0.3738f, 0.5f, 0 }, { 0.375f, 0.75f, 0 }, { 0.4988f, 0.75f, 0 }, { 0.5f, 1, 0 }, { 0.6238f, 1, 0 },
                  { 0.625f, 0.75f, 0 }, { 0.7488f, 0.75f, 0 }, { 0.75f, 0.5f, 0 }, { 0.8738f, 0.5f, 0 }, { 0.875f, 0.25f, 0 },
                  { 1, 0.25f, 0 },
              } },
            // 83
            { "alternating_steps", "Alternating Steps",
              "High and low steps converge, then separate again",
              "Step Sequences", 16, {
                  { 0, 1, 0 }, { 0.1238f, 1, 0 }, { 0.125f, 0, 0 }, { 0.2488f, 0, 0 }, { 0.25f, 0.75f, 0 },
                  { 0.3738f, 0.75f, 0 }, { 0.375f, 0.25f, 0 }, { 0.4988f, 0.25f, 0 }, { 0.5f, 0.6f, 0 }, { 0.6238f, 0.6f, 0 },
                  { 0.625f, 0.4f, 0 }, { 0.7488f, 0.4f, 0 }, { 0.75f, 0.9f, 0 }, { 0.8738f, 0.9f, 0 }, { 0.875f, 0.1f, 0 },
                  { 1, 0.1f, 0 },
              } },
            // 84
            { "staircase_16", "Staircase x16",
              "Sixteen small held levels rise across the full cycle",
              "Step Sequences", 32, {
                  { 0, 0, 0 }, { 0.0613f, 0, 0 }, { 0.0625f, 0.0667f, 0 }, { 0.1238f, 0.0667f, 0 }, { 0.125f, 0.1333f, 0 },
                  { 0.1863f, 0.1333f, 0 }, { 0.1875f, 0.2f, 0 }, { 0.2488f, 0.2f, 0 }, { 0.25f, 0.2667f, 0 }, { 0.3113f, 0.2667f, 0 },
                  { 0.3125f, 0.3333f, 0 }, { 0.3738f, 0.3333f, 0 }, { 0.375f, 0.4f, 0 }, { 0.4363f, 0.4f, 0 }, { 0.4375f, 0.4667f, 0 },
                  { 0.4988f, 0.4667f, 0 }, { 0.5f, 0.5333f, 0 }, { 0.5613f, 0.5333f, 0 }, { 0.5625f, 0.6f, 0 }, { 0.6238f, 0.6f, 0 },
                  { 0.625f, 0.6667f, 0 }, { 0.6863f, 0.6667f, 0 }, { 0.6875f, 0.7333f, 0 }, { 0.7488f, 0.7333f, 0 }, { 0.75f, 0.8f, 0 },
                  { 0.8113f, 0.8f, 0 }, { 0.8125f, 0.8667f, 0 }, { 0.8738f, 0.8667f, 0 }, { 0.875f, 0.9333f, 0 }, { 0.9363f, 0.9333f, 0 },
                  { 0.9375f, 1, 0 }, { 1, 1, 0 },
              } },
            // 85
            { "glide_up_stairs", "Gliding Stairs Up",
              "Four held levels linked by short curved upward glides",
              "Glides", 8, {
                  { 0, 0, 0 }, { 0.1875f, 0, -0.5f }, { 0.25f, 0.3333f, 0 }, { 0.4375f, 0.3333f, -0.5f }, { 0.5f, 0.6667f, 0 },
                  { 0.6875f, 0.6667f, -0.5f }, { 0.75f, 1, 0 }, { 1, 1, 0 },
              } },
            // 86
            { "glide_down_stairs", "Gliding Stairs Down",
              "Five descending shelves joined by smooth early-bending slides",
              "Glides", 10, {
                  { 0, 1, 0 }, { 0.125f, 1, -0.55f }, { 0.1875f, 0.75f, 0 }, { 0.3125f, 0.75f, -0.55f }, { 0.375f, 0.5f, 0 },
                  { 0.5f, 0.5f, -0.55f }, { 0.5625f, 0.25f, 0 }, { 0.6875f, 0.25f, -0.55f }, { 0.75f, 0, 0 }, { 1, 0, 0 },
              } },
            // 87
            { "pendulum_glide", "Pendulum Glide",
              "A rounded rise with pauses on the outward and return paths",
              "Glides", 7, {
                  { 0, 0, -0.5f }, { 0.1875f, 0.5f, 0 }, { 0.3125f, 0.5f, -0.5f }, { 0.5f, 1, 0.5f }, { 0.6875f, 0.5f, 0 },
                  { 0.8125f, 0.5f, 0.5f }, { 1, 0, 0 },
              } },
            // 88
            { "zigzag_glide", "Zigzag Glide",
              "Eight linked sweeps alternate late rises and quick falls",
              "Glides", 9, {
                  { 0, 0, 0.55f }, { 0.1875f, 1, 0 }, { 0.25f, 0, 0.55f }, { 0.4375f, 1, 0 }, { 0.5f, 0, 0.55f },
                  { 0.6875f, 1, 0 }, { 0.75f, 0, 0.55f }, { 0.9375f, 1, 0 }, { 1, 0, 0 },
              } },
            // 89
            { "sample_glide", "Sample Glide",
              "Fixed irregular levels connected by curved glides",
              "Glides", 9, {
                  { 0, 0.6f, 0.5f }, { 0.125f, 0.2f, -0.5f }, { 0.25f, 0.85f, 0.5f }, { 0.375f, 0.35f, -0.5f }, { 0.5f, 0.95f, 0.5f },
                  { 0.625f, 0.1f, -0.5f }, { 0.75f, 0.7f, 0.5f }, { 0.875f, 0.3f, -0.5f }, { 1, 0.6f, 0 },
              } },
            // 90
            { "bouncing_ball", "Bouncing Ball",
              "Five rounded bounces become shorter and quieter",
              "Rolling Motion", 12, {
                  { 0, 0, -0.6f }, { 0.1562f, 1, 0.6f }, { 0.3125f, 0, -0.6f }, { 0.4375f, 0.75f, 0.6f }, { 0.5625f, 0, -0.6f },
                  { 0.6562f, 0.55f, 0.6f }, { 0.75f, 0, -0.6f }, { 0.8125f, 0.4f, 0.6f }, { 0.875f, 0, -0.6f }, { 0.9062f, 0.25f, 0.6f },
                  { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
            // 91
            { "ripple_swell", "Ripple Swell",
              "Five rounded pulses increase in height across the phrase",
              "Rolling Motion", 11, {
                  { 0, 0, -0.6f }, { 0.1f, 0.4f, 0.6f }, { 0.2f, 0, -0.6f }, { 0.3f, 0.55f, 0.6f }, { 0.4f, 0, -0.6f },
                  { 0.5f, 0.7f, 0.6f }, { 0.6f, 0, -0.6f }, { 0.7f, 0.85f, 0.6f }, { 0.8f, 0, -0.6f }, { 0.9f, 1, 0.6f },
                  { 1, 0, 0 },
              } },
            // 92
            { "sine_2", "Sine x2",
              "Two rounded cycles using a 25-point linear approximation",
              "Rolling Motion", 25, {
                  { 0, 0, 0 }, { 0.0417f, 0.067f, 0 }, { 0.0833f, 0.25f, 0 }, { 0.125f, 0.5f, 0 }, { 0.1667f, 0.75f, 0 },
                  { 0.2083f, 0.933f, 0 }, { 0.25f, 1, 0 }, { 0.2917f, 0.933f, 0 }, { 0.3333f, 0.75f, 0 }, { 0.375f, 0.5f, 0 },
                  { 0.4167f, 0.25f, 0 }, { 0.4583f, 0.067f, 0 }, { 0.5f, 0, 0 }, { 0.5417f, 0.067f, 0 }, { 0.5833f, 0.25f, 0 },
                  { 0.625f, 0.5f, 0 }, { 0.6667f, 0.75f, 0 }, { 0.7083f, 0.933f, 0 }, { 0.75f, 1, 0 }, { 0.7917f, 0.933f, 0 },
                  { 0.8333f, 0.75f, 0 }, { 0.875f, 0.5f, 0 }, { 0.9167f, 0.25f, 0 }, { 0.9583f, 0.067f, 0 }, { 1, 0, 0 },
              } },
            // 93
            { "sine_3", "Sine x3",
              "Three rounded cycles using a 31-point linear approximation",
              "Rolling Motion", 31, {
                  { 0, 0, 0 }, { 0.0333f, 0.0955f, 0 }, { 0.0667f, 0.3455f, 0 }, { 0.1f, 0.6545f, 0 }, { 0.1333f, 0.9045f, 0 },
                  { 0.1667f, 1, 0 }, { 0.2f, 0.9045f, 0 }, { 0.2333f, 0.6545f, 0 }, { 0.2667f, 0.3455f, 0 }, { 0.3f, 0.0955f, 0 },
                  { 0.3333f, 0, 0 }, { 0.3667f, 0.0955f, 0 }, { 0.4f, 0.3455f, 0 }, { 0.4333f, 0.6545f, 0 }, { 0.4667f, 0.9045f, 0 },
                  { 0.5f, 1, 0 }, { 0.5333f, 0.9045f, 0 }, { 0.5667f, 0.6545f, 0 }, { 0.6f, 0.3455f, 0 }, { 0.6333f, 0.0955f, 0 },
                  { 0.6667f, 0, 0 }, { 0.7f, 0.0955f, 0 }, { 0.7333f, 0.3455f, 0 }, { 0.7667f, 0.6545f, 0 }, { 0.8f, 0.9045f, 0 },
                  { 0.8333f, 1, 0 }, { 0.8667f, 0.9045f, 0 }, { 0.9f, 0.6545f, 0 }, { 0.9333f, 0.3455f, 0 }, { 0.9667f, 0.0955f, 0 },
                  { 1, 0, 0 },
              } },
            // 94
            { "wandering_wave", "Wandering Wave",
              "Slow irregular crests and valleys in a fixed repeating curve",
              "Rolling Motion", 7, {
                  { 0, 0.45f, -0.4f }, { 0.1875f, 0.85f, 0.4f }, { 0.375f, 0.3f, -0.4f }, { 0.5f, 0.6f, 0.4f }, { 0.6875f, 0.15f, -0.4f },
                  { 0.875f, 0.75f, 0.4f }, { 1, 0.45f, 0 },
              } },
            // 95
            { "pump_and_chop", "Pump and Chop",
              "A half-cycle recovery followed by two wide gates",
              "Hybrid Phrases", 13, {
                  { 0, 0, 0 }, { 0.0625f, 0, -0.5f }, { 0.4375f, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 },
                  { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 }, { 0.7488f, 1, 0 }, { 0.75f, 0, 0 }, { 0.8113f, 0, 0 },
                  { 0.8125f, 1, 0 }, { 0.9988f, 1, 0 }, { 1, 0, 0 },
              } },
            // 96
            { "swell_and_stutter", "Swell and Stutter",
              "A rising first half releases into four tight gates",
              "Hybrid Phrases", 20, {
                  { 0, 0, 0.5f }, { 0.4375f, 1, -0.55f }, { 0.5f, 0, 0 }, { 0.5613f, 0, 0 }, { 0.5625f, 1, 0 },
                  { 0.5926f, 1, 0 }, { 0.5938f, 0, 0 }, { 0.6863f, 0, 0 }, { 0.6875f, 1, 0 }, { 0.7176f, 1, 0 },
                  { 0.7188f, 0, 0 }, { 0.8113f, 0, 0 }, { 0.8125f, 1, 0 }, { 0.8426f, 1, 0 }, { 0.8438f, 0, 0 },
                  { 0.9363f, 0, 0 }, { 0.9375f, 1, 0 }, { 0.9676f, 1, 0 }, { 0.9688f, 0, 0 }, { 1, 0, 0 },
              } },
            // 97
            { "step_and_slide", "Step and Slide",
              "Climb three terraces, then glide down with a late rebound",
              "Hybrid Phrases", 10, {
                  { 0, 0.3333f, 0 }, { 0.1863f, 0.3333f, 0 }, { 0.1875f, 0.6667f, 0 }, { 0.3738f, 0.6667f, 0 }, { 0.375f, 1, 0 },
                  { 0.5625f, 1, -0.5f }, { 0.8125f, 0.1f, 0 }, { 0.875f, 0.1f, -0.5f }, { 0.9375f, 0.6f, 0 }, { 1, 0.3333f, 0 },
              } },
            // 98
            { "pluck_and_hold", "Pluck and Hold",
              "A sharp pluck gives way to a broad late sustain",
              "Hybrid Phrases", 6, {
                  { 0, 1, -0.55f }, { 0.1875f, 0, 0 }, { 0.3125f, 0, -0.5f }, { 0.5f, 0.75f, 0 }, { 0.9375f, 0.75f, 0 },
                  { 1, 0, 0 },
              } },
            // 99
            { "final_fill", "Final Fill",
              "Two broad curved hits followed by a three-gate closing fill",
              "Hybrid Phrases", 18, {
                  { 0, 0, -0.5f }, { 0.125f, 1, 0.5f }, { 0.25f, 0, -0.5f }, { 0.375f, 1, 0.5f }, { 0.5f, 0, 0 },
                  { 0.6238f, 0, 0 }, { 0.625f, 1, 0 }, { 0.6863f, 1, 0 }, { 0.6875f, 0, 0 }, { 0.7488f, 0, 0 },
                  { 0.75f, 1, 0 }, { 0.8113f, 1, 0 }, { 0.8125f, 0, 0 }, { 0.8738f, 0, 0 }, { 0.875f, 1, 0 },
                  { 0.9363f, 1, 0 }, { 0.9375f, 0, 0 }, { 1, 0, 0 },
              } },
        };
        // clang-format on

        static_assert (std::size (entries) == numFactoryShapes);

        // Turns the literal rows into presets, one for one and in the same order, so that preset i
        // always comes from row i. It reads nothing but the constant rows, so each run would give
        // the same result; factoryShapes keeps the first one and makes further runs needless. The
        // values are copied as they stand, without a call to Shape::sanitise, so a new row must
        // already meet its rules when it is typed in. Being noexcept, the function would end the
        // program if anything inside it threw.
        std::array<ShapePreset, numFactoryShapes> buildTable() noexcept
        {
            // Declared without an initialiser, so each preset starts with whatever its own default
            // construction gives, and the loop below fills in the fields that come from the rows.
            // A field added to ShapePreset or Shape therefore needs either a default member
            // initialiser or an assignment in that loop, because nothing else here sets it.
            std::array<ShapePreset, numFactoryShapes> table;

            // The bound is the size of the result, yet the index is also used on the rows. That
            // stays in range because the static_assert above makes both sizes equal
            // numFactoryShapes. Position carries over unchanged, for example row 20, "stutter_8",
            // becomes preset 20. The editor searches for the first shape equal to a curve, so if
            // two rows had the same points, only the one with the lower index could be reported.
            for (size_t i = 0; i < table.size(); ++i)
            {
                // Bound by reference because an Entry holds room for Shape::maxPoints points, and
                // a copy would carry all of them even for a two-point row such as "saw_up". The
                // rows have static storage, so the reference cannot outlive them.
                const auto& e = entries[i];
                // The reference is essential: with a plain auto the loop would fill a local copy,
                // and the returned table would keep its default presets.
                auto& preset = table[i];
                // The four texts come from string literals, which exist for the whole run of the
                // program, so they remain valid whether the preset keeps the pointer or makes its
                // own string.
                preset.id = e.id;
                preset.name = e.name;
                preset.description = e.description;
                // Copied into each preset separately, so a preset can be assigned to its group
                // without looking at its neighbours or at its index. For instance, preset 47
                // carries "Recovery Contours" itself, although the block of rows 45 to 49 would
                // also give it away.
                preset.family = e.family;
                // Tells users of the shape how many leading points are real. It has to be stored
                // along with the points, because the point storage has a fixed capacity and holds
                // no end marker: "triangle" fills 3 places, and the places after them are not part
                // of the curve.
                preset.shape.numPoints = e.numPoints;
                // The same length for each shape, which is why the rows have no column for it. The
                // points do not depend on it, since their x is a fraction of the cycle: the peak
                // of "triangle" is at x = 0.5 whatever the length. When the editor applies a shape
                // it uses the sequence's own length in place of this one, and it leaves lengths
                // out when it looks for the shape that matches a curve.
                preset.shape.length = 16;

                // Copies point by point, since a plain C array like Entry::points cannot be
                // assigned as a whole, and stops at the row's count. For "sidechain_pump" p runs
                // from 0 to 3 and copies (0, 0), (0.08, 0), (0.72, 1) and (1, 1) with their bends:
                // a low hold, a recovery bent by -0.5, then a hold at full level. Places from 4 on
                // keep their default value. The index is not checked at run time, so numPoints
                // must not exceed Shape::maxPoints.
                for (int p = 0; p < e.numPoints; ++p)
                    preset.shape.points[(size_t) p] = e.points[p];
            }

            // Returned by value. The array is a local variable, so a reference to it would dangle
            // as soon as the function ended. This is also the last moment at which the presets can
            // be written, because the caller stores the result as const.
            return table;
        }
    } // namespace

    // Gives access to all built-in shapes, in row order and indexed from 0 to numFactoryShapes -
    // 1. The returned reference stays the same from call to call and remains valid until static
    // objects are destroyed at program exit, so callers may keep it or point into it. The array
    // does no bounds check of its own with operator[], so an index that comes from outside, such
    // as the one given to the editor's applyFactoryShape, has to be checked before it is used
    // here.
    const std::array<ShapePreset, numFactoryShapes>& factoryShapes() noexcept
    {
        // A function-local static is initialised once, when control first reaches it, and the
        // language makes other threads that arrive meanwhile wait until it is finished. That first
        // call therefore pays for copying the whole table, and later ones only for the check that
        // it is done. The rows are constexpr and exist before any code runs, so this also works
        // when the first call comes from the initialiser of a static object in another source
        // file.
        static const auto table = buildTable();
        // Hands out the stored array itself, not a copy, which keeps repeated calls cheap although
        // the table holds every shape with its full point storage. A caller that writes auto
        // without a reference copies all of it.
        return table;
    }
} // namespace QLDraw
