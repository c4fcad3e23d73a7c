/*
 * Pins the table of factory shapes from several sides: its texts and order, the conventions its
 * points follow, the exact points of some rows, and what each curve looks like when sampled. The
 * sampling tests turn a shape into 512 values and either compare two shapes value by value or
 * count runs and held levels in them. The expected rows and the feature rows are matched to the
 * table by position, so inserting or moving a shape means changing both lists at the same place.
 */
#include "ui/draw/QLDrawFactoryShapes.h"
#include "ui/draw/QLDrawPluckShape.h"
#include "ui/draw/QLDrawShapeSampler.h"

#include "QLTestSupport.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
    using QLDraw::factoryShapes;
    using QLDraw::Point;
    using QLDraw::Shape;

    /** The table as the browser and the pins file know it: family, id, name, description, point count. */
    struct Row
    {
        const char* family;
        const char* id;
        const char* name;
        const char* description;
        // Checked for each row, so a point added or dropped by mistake is noticed even in shapes
        // whose exact points are not listed further down.
        int numPoints;
    };

    // clang-format off
    const Row expectedRows[] = {
        { "Original 5", "sidechain_pump", "Sidechain Pump", "Short duck, curved recovery, full-level hold", 4 },
        { "Original 5", "triangle_4", "Triangle x4", "Four even rises and falls, like the triangle reference", 9 },
        { "Original 5", "triple_pluck", "Triple Pluck", "Three curved decay pulses, then a longer rest", 13 },
        { "Original 5", "rounded_pluck", "Rounded Pluck", "Fast curved rise, short hold, long curved decay", 7 },
        { "Original 5", "stutter_4", "Stutter x4", "Four equal chops within one lane cycle", 17 },
        { "Basics", "sine", "Sine", "Rounded single-cycle motion; 25-point sine approximation", 25 },
        { "Basics", "triangle", "Triangle", "One symmetrical rise and fall across the lane", 3 },
        { "Basics", "saw_up", "Saw Up", "Steady rise, then a reset at the cycle boundary", 2 },
        { "Basics", "saw_down", "Saw Down", "Steady fall, then a reset at the cycle boundary", 2 },
        { "Basics", "square_gate", "Square Gate", "One half-cycle gate with a short falling edge", 4 },
        { "Pumping", "tight_duck", "Tight Duck", "Brief clearance with an early recovery", 4 },
        { "Pumping", "long_duck", "Long Duck", "Extended low hold with a late recovery", 4 },
        { "Pumping", "late_snap", "Late Snap", "Slow opening that accelerates into a late snap", 4 },
        { "Pumping", "double_pump", "Double Pump", "Two equally spaced duck-and-recover cycles", 8 },
        { "Pumping", "two_stage_recovery", "Two-Stage Recovery", "Recover halfway, pause, then reopen fully", 6 },
        { "Plucks", "short_pluck", "Short Pluck", "Immediate peak and a quick curved decay", 3 },
        { "Plucks", "reverse_swell", "Reverse Swell", "Delayed rising swell with a short closing tail", 4 },
        { "Plucks", "triangle_pluck", "Triangle Pluck", "Fast linear attack, longer linear decay, then rest", 4 },
        { "Plucks", "falling_echoes", "Falling Echoes", "Four decays that get quieter through the phrase", 13 },
        { "Plucks", "heartbeat", "Heartbeat", "A strong hit and a quieter reply, then space", 7 },
        { "Gates", "stutter_8", "Stutter x8", "Eight short on/off gates per lane cycle", 32 },
        { "Gates", "triplet_gate", "Triplet Gate", "Three equally spaced gates per lane cycle", 12 },
        { "Gates", "swing_gate", "Swing Gate", "Four gates with the second and fourth delayed", 16 },
        { "Gates", "gallop_gate", "Gallop Gate", "Two pairs of short gates with room between them", 16 },
        { "Gates", "accelerating_gate", "Accelerating Gate", "Five gates with progressively shorter spacing", 20 },
        { "Steps & Hybrid", "staircase_up", "Staircase Up", "Four held levels climbing across the cycle", 8 },
        { "Steps & Hybrid", "staircase_down", "Staircase Down", "Four held levels descending across the cycle", 8 },
        { "Steps & Hybrid", "staircase_arch", "Staircase Arch", "Step upward to a peak, then descend into the loop", 9 },
        { "Steps & Hybrid", "sample_hold", "Sample & Hold", "Eight fixed, irregular levels; repeats deterministically", 16 },
        { "Steps & Hybrid", "hybrid_phrase", "Hybrid Phrase", "A mixed phrase of curves, gates, peaks and terraces", 18 },
        { "Curved Waves", "exponential_rise", "Exponential Rise", "An accelerating rise across the whole cycle", 2 },
        { "Curved Waves", "logarithmic_rise", "Logarithmic Rise", "Open quickly, then approach the peak slowly", 2 },
        { "Curved Waves", "rounded_triangle", "Rounded Triangle", "Early-bending rise and late-bending fall give a broad crown", 3 },
        { "Curved Waves", "pointed_arch", "Pointed Arch", "Late-bending rise and early-bending fall give a narrow crest", 3 },
        { "Curved Waves", "soft_square", "Soft Square", "Wide high plateau with curved opening and closing ramps", 5 },
        { "Skewed Waves", "early_triangle", "Early Triangle", "Peak at one fifth of the cycle, then descend slowly", 3 },
        { "Skewed Waves", "late_triangle", "Late Triangle", "Long linear rise with a short closing fall", 3 },
        { "Skewed Waves", "triangle_2", "Triangle x2", "Two even triangular sweeps per cycle", 5 },
        { "Skewed Waves", "trapezoid", "Trapezoid", "Linear attack, long full-level hold, linear release", 4 },
        { "Skewed Waves", "double_hump", "Double Hump", "A large rounded crest followed by a smaller late crest", 5 },
        { "Ducking Phrases", "four_pumps", "Four Pumps", "Four low holds and curved recoveries in one lane cycle", 16 },
        { "Ducking Phrases", "offbeat_duck", "Offbeat Duck", "Stay open on the downbeat and duck in the middle", 6 },
        { "Ducking Phrases", "swing_duck", "Swing Duck", "Four recoveries with the second and fourth ducks delayed", 16 },
        { "Ducking Phrases", "triplet_pump", "Triplet Pump", "Three equally spaced curved recoveries with short low holds", 12 },
        { "Ducking Phrases", "alternating_duck", "Alternating Duck", "A deep first duck and a shallower, longer second duck", 8 },
        { "Recovery Contours", "s_curve_pump", "S-Curve Pump", "Slow opening, fast middle recovery, then a soft landing", 19 },
        { "Recovery Contours", "overshoot_pump", "Overshoot Pump", "Recover to a peak, settle to a lower sustained level", 5 },
        { "Recovery Contours", "stair_pump", "Stair Pump", "Open through three stepped plateaus before reaching full level", 8 },
        { "Recovery Contours", "bounce_pump", "Bounce Pump", "Recover quickly, dip again, then reopen more slowly", 5 },
        { "Recovery Contours", "end_duck", "End Duck", "Hold full level, then close before the cycle resets", 4 },
        { "Envelopes", "adsr_short", "Short ADSR", "Fast attack, lower sustain, and a short release into silence", 6 },
        { "Envelopes", "adsr_long", "Long ADSR", "Moderate attack, high sustained shelf, and a late release", 5 },
        { "Envelopes", "slow_bloom", "Slow Bloom", "Gradual curved attack followed by a spacious release", 3 },
        { "Envelopes", "double_attack", "Double Attack", "Reach full level twice before falling to a short sustain", 8 },
        { "Envelopes", "gated_release", "Gated Release", "A long full-level sustain with two small release steps", 7 },
        { "Pluck Patterns", "pluck_4", "Pluck x4", "Four equally spaced curved decays with gaps between them", 12 },
        { "Pluck Patterns", "triplet_plucks", "Triplet Plucks", "Three evenly spaced decays spanning the complete cycle", 9 },
        { "Pluck Patterns", "offbeat_plucks", "Offbeat Plucks", "Four decays on alternating eighth-cycle offbeats", 14 },
        { "Pluck Patterns", "rising_echoes", "Rising Echoes", "Four decays that grow from a quiet pickup to full level", 12 },
        { "Pluck Patterns", "dotted_echoes", "Dotted Echoes", "Six decays separated by three sixteenth-cycle divisions", 18 },
        { "Ratchets", "late_burst", "Late Burst", "Silence followed by four fast gates in the final quarter", 18 },
        { "Ratchets", "decelerating_gate", "Decelerating Gate", "Five gates spread progressively farther apart", 20 },
        { "Ratchets", "middle_roll", "Middle Roll", "Six short gates clustered in the middle of the cycle", 26 },
        { "Ratchets", "ratchet_pairs", "Ratchet Pairs", "Two clusters of three tight gates with a long gap", 24 },
        { "Ratchets", "build_roll", "Build Roll", "Quarter-cycle hits lead into a dense final gate roll", 32 },
        { "Syncopated Gates", "tresillo_gate", "Tresillo Gate", "Three gates arranged in a 3-3-2 eighth-cycle grouping", 12 },
        { "Syncopated Gates", "clave_gate", "Clave 3-2", "Five gates arranged as a three-hit group and a two-hit reply", 20 },
        { "Syncopated Gates", "offbeat_gate", "Offbeat Gate", "Four short gates halfway between quarter-cycle downbeats", 18 },
        { "Syncopated Gates", "five_gate", "Five Gates", "Five equally spaced pulses across the lane cycle", 20 },
        { "Syncopated Gates", "broken_sixteenths", "Broken Sixteenths", "Seven short gates with uneven gaps on a sixteenth grid", 28 },
        { "Gate Motion", "widening_gates", "Widening Gates", "Four gates progressively increase their open time", 16 },
        { "Gate Motion", "narrowing_gates", "Narrowing Gates", "Four gates progressively shorten their open time", 16 },
        { "Gate Motion", "long_short_gates", "Long-Short Gates", "Alternate wide and narrow gates across four beats", 16 },
        { "Gate Motion", "notch_pair", "Notch Pair", "Two brief silent notches cut into a sustained high level", 10 },
        { "Gate Motion", "broken_sustain", "Broken Sustain", "A held level interrupted by three differently sized gaps", 14 },
        { "Accent Sequences", "accented_eighths", "Accented Eighths", "Eight gates with alternating strong hits and quieter pulses", 32 },
        { "Accent Sequences", "crescendo_gates", "Crescendo Gates", "Four broad gates grow in level across the phrase", 16 },
        { "Accent Sequences", "alternating_accents", "Alternating Accents", "Six gates alternate full-level hits and soft replies", 24 },
        { "Accent Sequences", "ghost_note_phrase", "Ghost Note Phrase", "Three strong gates surrounded by four short quiet pickups", 28 },
        { "Accent Sequences", "terraced_gate", "Terraced Gate", "A sustained gate moves through four levels before closing", 10 },
        { "Step Sequences", "staircase_8", "Staircase x8", "Eight held levels rise evenly from minimum to maximum", 16 },
        { "Step Sequences", "zigzag_steps", "Zigzag Steps", "Alternate high and low terraces in an eight-step pattern", 16 },
        { "Step Sequences", "pendulum_steps", "Pendulum Steps", "Climb in quarter-level steps and descend toward the loop", 16 },
        { "Step Sequences", "alternating_steps", "Alternating Steps", "High and low steps converge, then separate again", 16 },
        { "Step Sequences", "staircase_16", "Staircase x16", "Sixteen small held levels rise across the full cycle", 32 },
        { "Glides", "glide_up_stairs", "Gliding Stairs Up", "Four held levels linked by short curved upward glides", 8 },
        { "Glides", "glide_down_stairs", "Gliding Stairs Down", "Five descending shelves joined by smooth early-bending slides", 10 },
        { "Glides", "pendulum_glide", "Pendulum Glide", "A rounded rise with pauses on the outward and return paths", 7 },
        { "Glides", "zigzag_glide", "Zigzag Glide", "Eight linked sweeps alternate late rises and quick falls", 9 },
        { "Glides", "sample_glide", "Sample Glide", "Fixed irregular levels connected by curved glides", 9 },
        { "Rolling Motion", "bouncing_ball", "Bouncing Ball", "Five rounded bounces become shorter and quieter", 12 },
        { "Rolling Motion", "ripple_swell", "Ripple Swell", "Five rounded pulses increase in height across the phrase", 11 },
        { "Rolling Motion", "sine_2", "Sine x2", "Two rounded cycles using a 25-point linear approximation", 25 },
        { "Rolling Motion", "sine_3", "Sine x3", "Three rounded cycles using a 31-point linear approximation", 31 },
        { "Rolling Motion", "wandering_wave", "Wandering Wave", "Slow irregular crests and valleys in a fixed repeating curve", 7 },
        { "Hybrid Phrases", "pump_and_chop", "Pump and Chop", "A half-cycle recovery followed by two wide gates", 13 },
        { "Hybrid Phrases", "swell_and_stutter", "Swell and Stutter", "A rising first half releases into four tight gates", 20 },
        { "Hybrid Phrases", "step_and_slide", "Step and Slide", "Climb three terraces, then glide down with a late rebound", 10 },
        { "Hybrid Phrases", "pluck_and_hold", "Pluck and Hold", "A sharp pluck gives way to a broad late sustain", 6 },
        { "Hybrid Phrases", "final_fill", "Final Fill", "Two broad curved hits followed by a three-gate closing fill", 18 },
    };
    // clang-format on

    constexpr int numPositions = 512;

    /** The curve read at numPositions evenly spaced span positions, 0 and 1 included. */
    std::vector<float> sampled (const Shape& shape)
    {
        // A new sampler for each call means that nothing from a previously sampled shape can
        // affect the values.
        QLDraw::ShapeSampler sampler;
        sampler.setShape (shape);
        std::vector<float> values;

        // Dividing by 511 and not 512 makes the last position exactly 1. Neighbouring samples are
        // about 0.00196 apart, wider than the table's 0.0012 vertical edges, so at most one sample
        // falls on such an edge.
        for (int i = 0; i < numPositions; ++i)
            values.push_back (sampler.valueAt (double (i) / double (numPositions - 1)));

        return values;
    }

    Shape makeShape (const std::vector<Point>& points)
    {
        Shape s;
        // The list must fit into the shape's fixed array of points; its size is not checked here.
        // Slots after the last point keep their default values, which matters because shapes are
        // compared as a whole.
        s.numPoints = (int) points.size();
        for (size_t i = 0; i < points.size(); ++i)
            s.points[i] = points[i];
        return s;
    }

    /** Points k = 0..n-1 of the sine rule: x = k / (n - 1), y = 0.5 - 0.5 cos (2 pi c k / (n - 1)), both
        rounded to 4 decimals, curve 0. */
    Shape makeSine (int n, int cycles)
    {
        std::vector<Point> points;
        for (int k = 0; k < n; ++k)
        {
            // Needs at least two points, since n - 1 is the divisor. With n = 25 and k = 3, u is 3
            // / 24 = 0.125, and one cycle gives y = 0.5 - 0.5 cos (45 degrees) = 0.1464.
            const auto u = double (k) / double (n - 1);
            const auto y = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * cycles * u);
            // Rounding is done in double and the result narrowed to float last. This gives the
            // same float as the four-decimal literal, so makeSine's shapes can be compared with
            // the table exactly.
            points.push_back (
                { float (std::round (u * 10000.0) / 10000.0), float (std::round (y * 10000.0) / 10000.0), 0.0f });
        }
        return makeShape (points);
    }

    bool hasFourDecimals (float v)
    {
        // A float such as 0.0417f is not exactly that decimal, so the scaled value is only close
        // to a whole number. Near 1 the float error is about 3.0e-8, or 0.0003 after scaling,
        // which stays under the 0.001 allowed. A value of 0.00125 scales to 12.5 and fails.
        const auto scaled = double (v) * 10000.0;
        return std::abs (scaled - std::round (scaled)) < 1.0e-3;
    }

    /** What a feature row counts in the sampled curve. */
    enum class Count
    {
        Gates,  ///< runs of samples above the threshold
        Plucks, ///< as Gates: each decay starts above the threshold
        Peaks,  ///< as Gates: each crest rises above the threshold
        Dips,   ///< runs of samples at or below the threshold (ducks, notches, gaps)
        Levels, ///< held levels: runs of at least minLevelSamples equal samples whose value is above the threshold
        Shape   ///< nothing counted; the trend applies to the whole curve
    };

    /** The order the description gives the counted features (their maxima, or the levels), or for Shape
        rows the direction of the whole curve: never falling and ending at least 0.5 higher (Rising). */
    enum class Trend
    {
        Any,
        Rising,
        Falling
    };

    struct Feature
    {
        // Repeats the row's own position. The test checks it, so a row inserted or left out is
        // reported where it happens instead of shifting the later expectations onto the wrong
        // shapes.
        int index;
        Count count;
        // The number of runs or levels to find. Rows that count Shape leave it at 0 and it is not
        // read for them.
        int expected;
        // A level has to lie strictly above this, so rows that should count a hold at 0 use -1. A
        // row such as 79 uses 0.20 to leave out the silence after the gate. For quiet pulses the
        // value is low, as in row 18 with 0.10, because a threshold of 0.50 could miss the fainter
        // echoes.
        float threshold;
        // With counted features this is the order of their values from left to right. With Shape
        // it is the direction of the curve itself, and Any then leaves nothing to check.
        Trend trend;
    };

    // Eight equal samples cover seven gaps, about 0.0137 of the cycle. Shorter flat stretches,
    // such as a sample or two at the turn of a peak, are not taken for a held level.
    constexpr int minLevelSamples = 8; // a 1/64 of the cycle

    // What each description counts, read by sampling at the threshold given.
    // clang-format off
    const Feature features[] = {
        { 0, Count::Shape, 0, 0.00f, Trend::Rising }, // recovery, then hold
        { 1, Count::Peaks, 4, 0.50f, Trend::Any },
        { 2, Count::Plucks, 3, 0.25f, Trend::Any },
        { 3, Count::Peaks, 1, 0.50f, Trend::Any },
        { 4, Count::Gates, 4, 0.50f, Trend::Any },
        { 5, Count::Peaks, 1, 0.50f, Trend::Any },
        { 6, Count::Peaks, 1, 0.50f, Trend::Any },
        { 7, Count::Shape, 0, 0.00f, Trend::Rising },
        { 8, Count::Shape, 0, 0.00f, Trend::Falling },
        { 9, Count::Gates, 1, 0.50f, Trend::Any },
        { 10, Count::Shape, 0, 0.00f, Trend::Rising },
        { 11, Count::Shape, 0, 0.00f, Trend::Rising },
        { 12, Count::Shape, 0, 0.00f, Trend::Rising },
        { 13, Count::Dips, 2, 0.50f, Trend::Any },
        { 14, Count::Levels, 3, -1.00f, Trend::Rising },
        { 15, Count::Plucks, 1, 0.25f, Trend::Any },
        { 16, Count::Peaks, 1, 0.50f, Trend::Any },
        { 17, Count::Peaks, 1, 0.50f, Trend::Any },
        { 18, Count::Plucks, 4, 0.10f, Trend::Falling },
        { 19, Count::Plucks, 2, 0.10f, Trend::Falling }, // the hit and the reply
        { 20, Count::Gates, 8, 0.50f, Trend::Any },
        { 21, Count::Gates, 3, 0.50f, Trend::Any },
        { 22, Count::Gates, 4, 0.50f, Trend::Any },
        { 23, Count::Gates, 4, 0.50f, Trend::Any },
        { 24, Count::Gates, 5, 0.50f, Trend::Any },
        { 25, Count::Levels, 4, -1.00f, Trend::Rising },
        { 26, Count::Levels, 4, -1.00f, Trend::Falling },
        { 27, Count::Levels, 4, -1.00f, Trend::Rising },
        { 28, Count::Levels, 8, -1.00f, Trend::Any },
        { 29, Count::Peaks, 3, 0.90f, Trend::Any }, // the curve, the gate and the peak
        { 30, Count::Shape, 0, 0.00f, Trend::Rising },
        { 31, Count::Shape, 0, 0.00f, Trend::Rising },
        { 32, Count::Peaks, 1, 0.50f, Trend::Any },
        { 33, Count::Peaks, 1, 0.50f, Trend::Any },
        { 34, Count::Peaks, 1, 0.50f, Trend::Any },
        { 35, Count::Peaks, 1, 0.50f, Trend::Any },
        { 36, Count::Peaks, 1, 0.50f, Trend::Any },
        { 37, Count::Peaks, 2, 0.50f, Trend::Any },
        { 38, Count::Peaks, 1, 0.50f, Trend::Any },
        { 39, Count::Peaks, 2, 0.35f, Trend::Falling }, // the large and the late crest
        { 40, Count::Dips, 4, 0.50f, Trend::Any },
        { 41, Count::Dips, 1, 0.50f, Trend::Any },
        { 42, Count::Dips, 4, 0.50f, Trend::Any },
        { 43, Count::Dips, 3, 0.50f, Trend::Any },
        { 44, Count::Dips, 2, 0.60f, Trend::Any },
        { 45, Count::Shape, 0, 0.00f, Trend::Rising },
        { 46, Count::Peaks, 1, 0.90f, Trend::Any },
        { 47, Count::Levels, 4, -1.00f, Trend::Rising },
        { 48, Count::Dips, 2, 0.50f, Trend::Any }, // the opening duck and the dip
        { 49, Count::Shape, 0, 0.00f, Trend::Falling },
        { 50, Count::Peaks, 1, 0.75f, Trend::Any },
        { 51, Count::Peaks, 1, 0.90f, Trend::Any },
        { 52, Count::Peaks, 1, 0.50f, Trend::Any },
        { 53, Count::Peaks, 2, 0.90f, Trend::Any }, // two attacks
        { 54, Count::Levels, 3, 0.25f, Trend::Falling },
        { 55, Count::Plucks, 4, 0.25f, Trend::Any },
        { 56, Count::Plucks, 3, 0.25f, Trend::Any },
        { 57, Count::Plucks, 4, 0.25f, Trend::Any },
        { 58, Count::Plucks, 4, 0.10f, Trend::Rising },
        { 59, Count::Plucks, 6, 0.10f, Trend::Falling },
        { 60, Count::Gates, 4, 0.50f, Trend::Any },
        { 61, Count::Gates, 5, 0.50f, Trend::Any },
        { 62, Count::Gates, 6, 0.50f, Trend::Any },
        { 63, Count::Gates, 6, 0.50f, Trend::Any },
        { 64, Count::Gates, 8, 0.50f, Trend::Any },
        { 65, Count::Gates, 3, 0.50f, Trend::Any },
        { 66, Count::Gates, 5, 0.50f, Trend::Any },
        { 67, Count::Gates, 4, 0.50f, Trend::Any },
        { 68, Count::Gates, 5, 0.50f, Trend::Any },
        { 69, Count::Gates, 7, 0.50f, Trend::Any },
        { 70, Count::Gates, 4, 0.50f, Trend::Any },
        { 71, Count::Gates, 4, 0.50f, Trend::Any },
        { 72, Count::Gates, 4, 0.50f, Trend::Any },
        { 73, Count::Dips, 2, 0.50f, Trend::Any },
        { 74, Count::Dips, 3, 0.50f, Trend::Any },
        { 75, Count::Gates, 8, 0.25f, Trend::Any },
        { 76, Count::Gates, 4, 0.25f, Trend::Rising },
        { 77, Count::Gates, 6, 0.25f, Trend::Any },
        { 78, Count::Gates, 3, 0.75f, Trend::Any },
        { 79, Count::Levels, 4, 0.20f, Trend::Falling },
        { 80, Count::Levels, 8, -1.00f, Trend::Rising },
        { 81, Count::Levels, 8, -1.00f, Trend::Any },
        { 82, Count::Levels, 8, -1.00f, Trend::Any },
        { 83, Count::Levels, 8, -1.00f, Trend::Any },
        { 84, Count::Levels, 16, -1.00f, Trend::Rising },
        { 85, Count::Levels, 4, -1.00f, Trend::Rising },
        { 86, Count::Levels, 5, -1.00f, Trend::Falling },
        { 87, Count::Levels, 2, -1.00f, Trend::Any },
        { 88, Count::Peaks, 4, 0.90f, Trend::Any },
        { 89, Count::Shape, 0, 0.00f, Trend::Any },
        { 90, Count::Peaks, 5, 0.10f, Trend::Falling },
        { 91, Count::Peaks, 5, 0.10f, Trend::Rising },
        { 92, Count::Peaks, 2, 0.50f, Trend::Any },
        { 93, Count::Peaks, 3, 0.50f, Trend::Any },
        { 94, Count::Peaks, 3, 0.50f, Trend::Any },
        { 95, Count::Gates, 3, 0.90f, Trend::Any }, // the recovery and two gates
        { 96, Count::Gates, 5, 0.90f, Trend::Any }, // the swell and four gates
        { 97, Count::Levels, 3, 0.20f, Trend::Rising },
        { 98, Count::Levels, 1, 0.50f, Trend::Any },
        { 99, Count::Gates, 5, 0.50f, Trend::Any }, // two hits and three gates
    };
    // clang-format on

    /** The maxima of the runs above (or at and below) the threshold. */
    std::vector<float> runMaxima (const std::vector<float>& v, float threshold, bool above)
    {
        std::vector<float> maxima;
        // Tells whether the previous sample belonged to a run. It starts false, so a curve that
        // begins inside a run opens one with its first sample.
        bool inRun = false;

        for (auto x : v)
        {
            // A sample equal to the threshold counts as at or below it, so it belongs to a dip and
            // never to a gate. The two settings of above split the samples between them with no
            // overlap.
            const bool in = above ? x > threshold : x <= threshold;

            // The first sample of a run adds an entry and later ones raise it. With threshold 0.5,
            // the values 0, 0.8, 1, 0.2, 0.6 give 1 and 0.6. As the entry is made at the start, a
            // run still open at the last sample is counted too. Runs at the two ends are not
            // joined, although the curve repeats. For dips the entry is the highest value inside
            // the dip, not its depth.
            if (in && ! inRun)
                maxima.push_back (x);
            else if (in)
                maxima.back() = std::max (maxima.back(), x);

            inRun = in;
        }

        return maxima;
    }

    std::vector<float> heldLevels (const std::vector<float>& v, float threshold)
    {
        std::vector<float> levels;
        size_t start = 0;

        // Runs one step past the end so that a level held up to the last sample is closed and
        // counted like the others. An empty input skips the loop and gives no levels.
        for (size_t i = 1; i <= v.size(); ++i)
        {
            // The size test comes first, so v[i] is not read at the extra step. Samples are
            // compared with the first one of the run and not with their neighbour; otherwise a
            // slow slope could pass as one long level by changing a little at a time.
            if (i < v.size() && std::abs (v[i] - v[start]) <= 1.0e-4f)
                continue;

            // With eight samples of 0 followed by eight of 1 and a threshold of -1, the run closes
            // at i = 8 and again at i = 16, giving 0 and 1. A threshold of 0.25 would keep just
            // the 1.
            if (i - start >= (size_t) minLevelSamples && v[start] > threshold)
                levels.push_back (v[start]);

            // Moves on even when the run was too short to count. On a straight rise from 0 to 1
            // the value changes by about 0.002 per sample, so each run there is one sample long
            // and is dropped.
            start = i;
        }

        return levels;
    }

    bool ordered (const std::vector<float>& values, Trend trend)
    {
        // The order is strict: two equal values are neither rising nor falling. Lists with fewer
        // than two values pass for each trend, as does Any, so the number of values has to be
        // checked separately.
        for (size_t i = 1; i < values.size(); ++i)
            if ((trend == Trend::Rising && values[i] <= values[i - 1])
                || (trend == Trend::Falling && values[i] >= values[i - 1]))
                return false;
        return true;
    }
} // namespace

TEST (FactoryShapes, RowsAreTheTableInFamilyOrder)
{
    const auto& table = factoryShapes();
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ (table.size(), std::size (expectedRows));

    // Sets drop repeated entries, so a set as large as the table proves that no two rows share the
    // same text.
    std::set<std::string> ids, names, descriptions, families;

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& preset = table[i];
        const auto& row = expectedRows[i];
        EXPECT_STREQ (preset.family, row.family);
        EXPECT_STREQ (preset.id, row.id);
        EXPECT_STREQ (preset.name, row.name);
        EXPECT_STREQ (preset.description, row.description);
        EXPECT_EQ (preset.shape.numPoints, row.numPoints);

        ids.insert (preset.id);
        names.insert (preset.name);
        descriptions.insert (preset.description);

        // Families are contiguous runs of five: a new family starts at every fifth entry and only there.
        if (i % 5 == 0)
        {
            // The insert reports whether the name was new. A family that came back later in the
            // table would be caught here, even if its own five rows stood together.
            EXPECT_TRUE (families.insert (preset.family).second) << "family " << preset.family << " seen before";
        }
        else
        {
            // Row 0 takes the other branch, so i - 1 does not go below zero.
            EXPECT_STREQ (preset.family, table[i - 1].family);
        }
    }

    EXPECT_EQ (ids.size(), table.size());
    EXPECT_EQ (names.size(), table.size());
    EXPECT_EQ (descriptions.size(), table.size());
    // 100 rows in groups of five make 20 families.
    EXPECT_EQ (families.size(), 20u);
}

TEST (FactoryShapes, EveryEntryKeepsTheConventions)
{
    for (const auto& preset : factoryShapes())
    {
        SCOPED_TRACE (preset.id);
        const auto& s = preset.shape;
        const auto n = (size_t) s.numPoints;
        // Both limits are checked before the points are read, since n - 1 and the loops below
        // index the array with this count. A failure ends the test at this shape, so later shapes
        // are not examined.
        ASSERT_GE (s.numPoints, Shape::minPoints);
        ASSERT_LE (s.numPoints, Shape::maxPoints);
        EXPECT_EQ (s.length, 16);
        // The first and last points must sit exactly on the ends of the span, so that the curve is
        // defined over the whole cycle.
        EXPECT_EQ (s.points[0].x, 0.0f);
        EXPECT_EQ (s.points[n - 1].x, 1.0f);
        // A point's curve value bends the segment that starts at that point. No segment follows
        // the last point, so its value has to be the neutral 0.
        EXPECT_EQ (s.points[n - 1].curve, 0.0f);

        // sanitise changes the shape in place, so it works on a copy. If it altered a table row, a
        // shape that had been through it would no longer equal the row it came from.
        auto sanitised = s;
        sanitised.sanitise();
        EXPECT_EQ (sanitised, s) << "already sanitised";

        for (size_t i = 0; i < n; ++i)
        {
            const auto& p = s.points[i];
            // Coordinates and curve values must be written with at most four decimals. The sine
            // rows follow this because their rule rounds to four places.
            EXPECT_TRUE (hasFourDecimals (p.x) && hasFourDecimals (p.y) && hasFourDecimals (p.curve)) << "point " << i;

            // Points closer than a 1/100 of the span only ever form a vertical edge.
            if (i > 0 && p.x - s.points[i - 1].x < 0.01f)
            {
                // An edge may lie on either side of a grid position: 0.25 to 0.2512 rises just
                // after it, and 0.4988 to 0.5 falls just before it. The small tolerance covers the
                // error of subtracting two floats.
                EXPECT_NEAR (p.x - s.points[i - 1].x, 0.0012f, 1.0e-6f) << "point " << i;
            }
        }

        // Undo compares whole shapes: the unused slots are those of a default shape.
        for (size_t i = n; i < s.points.size(); ++i)
            EXPECT_EQ (s.points[i], (Point { 1.0f, 0.5f, 0.0f })) << "slot " << i;
    }
}

TEST (FactoryShapes, GivenEntriesHoldTheirPoints)
{
    // These rows are compared point by point, with the third number bending the segment that
    // follows. A positive value makes the change come late and a negative one early: row 30 with 1
    // accelerates upward, and row 31 with -0.8 opens quickly. Row 55 repeats one pluck every 0.25,
    // falling from 1 to 0 within 0.18, so its four plucks of three points make 12. Rows 5, 92 and
    // 93 come from makeSine with 24, 12 and 10 segments per cycle.
    const std::pair<int, Shape> given[] = {
        { 0, makeShape ({ { 0, 0, 0 }, { 0.08f, 0, -0.5f }, { 0.72f, 1, 0 }, { 1, 1, 0 } }) },
        { 2, makeShape ({ { 0, 0, 0 },
                          { 0.0012f, 1, 0.75f },
                          { 0.0625f, 0.5f, -0.75f },
                          { 0.125f, 0, 0 },
                          { 0.25f, 0, 0 },
                          { 0.2512f, 1, 0.75f },
                          { 0.3125f, 0.5f, -0.75f },
                          { 0.375f, 0, 0 },
                          { 0.5f, 0, 0 },
                          { 0.5012f, 1, 0.75f },
                          { 0.5625f, 0.5f, -0.75f },
                          { 0.625f, 0, 0 },
                          { 1, 0, 0 } }) },
        { 5, makeSine (25, 1) },
        { 9, makeShape ({ { 0, 1, 0 }, { 0.4988f, 1, 0 }, { 0.5f, 0, 0 }, { 1, 0, 0 } }) },
        { 30, makeShape ({ { 0, 0, 1 }, { 1, 1, 0 } }) },
        { 31, makeShape ({ { 0, 0, -0.8f }, { 1, 1, 0 } }) },
        { 32, makeShape ({ { 0, 0, -0.55f }, { 0.5f, 1, 0.55f }, { 1, 0, 0 } }) },
        { 33, makeShape ({ { 0, 0, 0.65f }, { 0.5f, 1, -0.65f }, { 1, 0, 0 } }) },
        { 46,
          makeShape ({ { 0, 0, 0 }, { 0.04f, 0, -0.45f }, { 0.3f, 1, 0.25f }, { 0.6f, 0.65f, 0 }, { 1, 0.65f, 0 } }) },
        { 55, makeShape ({ { 0, 1, -0.55f },
                           { 0.18f, 0, 0 },
                           { 0.2488f, 0, 0 },
                           { 0.25f, 1, -0.55f },
                           { 0.43f, 0, 0 },
                           { 0.4988f, 0, 0 },
                           { 0.5f, 1, -0.55f },
                           { 0.68f, 0, 0 },
                           { 0.7488f, 0, 0 },
                           { 0.75f, 1, -0.55f },
                           { 0.93f, 0, 0 },
                           { 1, 0, 0 } }) },
        { 92, makeSine (25, 2) },
        { 93, makeSine (31, 3) },
    };

    // The comparison covers the unused slots and the length as well as the listed points, so
    // makeShape must leave those at their defaults.
    for (const auto& [index, shape] : given)
        EXPECT_EQ (factoryShapes()[(size_t) index].shape, shape) << factoryShapes()[(size_t) index].id;

    // Written-out numbers check makeSine's rule as well as the table. For k = 1, x = 1 / 24 rounds
    // to 0.0417, and y = 0.5 - 0.5 cos (15 degrees) = 0.01704 rounds to 0.017.
    EXPECT_EQ (factoryShapes()[5].shape.points[1], (Point { 0.0417f, 0.017f, 0 }));
    EXPECT_EQ (factoryShapes()[5].shape.points[3], (Point { 0.125f, 0.1464f, 0 }));
}

TEST (FactoryShapes, StartingCurveIsTheTablesPluck)
{
    // The index is a constant kept apart from the table, so moving rows could leave it pointing at
    // another shape. Checking the id catches that.
    EXPECT_STREQ (factoryShapes()[QLDraw::pluck4ShapeIndex].id, "pluck_4");
    // The same pluck is available from makePluck4Shape and from the table. They must stay equal,
    // since a new sequencer's curves are expected to be recognised as this row.
    EXPECT_EQ (QLDraw::makePluck4Shape(), factoryShapes()[QLDraw::pluck4ShapeIndex].shape);
}

TEST (FactoryShapes, NoTwoEntriesSampleAlike)
{
    // The curves are sampled once up front. The loops below compare 100 x 99 / 2 = 4950 pairs, and
    // sampling inside them would repeat the same work for each pair.
    std::vector<std::vector<float>> values;
    for (const auto& preset : factoryShapes())
        values.push_back (sampled (preset.shape));

    for (size_t a = 0; a < values.size(); ++a)
    {
        // Starting after a compares each pair once and keeps a shape from being compared with
        // itself, which would give a difference of 0 and fail.
        for (size_t b = a + 1; b < values.size(); ++b)
        {
            // Holds the largest gap found at any one position. A single clear difference is enough
            // to tell two shapes apart, even if they agree over the rest of the cycle.
            float largest = 0.0f;
            for (size_t i = 0; i < values[a].size(); ++i)
                largest = std::max (largest, std::abs (values[a][i] - values[b][i]));

            // Asking for more than 0.05, and not just for unequal values, also rejects a shape
            // that is another one with its points moved slightly.
            EXPECT_GT (largest, 0.05f) << factoryShapes()[a].id << " and " << factoryShapes()[b].id;
        }
    }
}

TEST (FactoryShapes, FeaturesReadOffTheDescriptionsHold)
{
    // Both lists are read with the same index, so their sizes must match before the loop starts.
    ASSERT_EQ (std::size (features), factoryShapes().size());

    for (size_t i = 0; i < std::size (features); ++i)
    {
        const auto& f = features[i];
        // A row out of place ends the test here, before its expectations are applied to a shape
        // they were not written for.
        ASSERT_EQ (f.index, (int) i);
        const auto& preset = factoryShapes()[i];
        SCOPED_TRACE (std::string (preset.id) + ": " + preset.description);
        const auto v = sampled (preset.shape);

        if (f.count == Count::Shape)
        {
            // A description without a countable feature or a direction has nothing to test. Its
            // row still has to exist so that the positions keep matching.
            if (f.trend == Trend::Any)
                continue;

            // Any has been dealt with above, so what is not Rising here is Falling.
            const bool rising = f.trend == Trend::Rising;
            // Compares each sample with the one before it. Flat stretches pass, so row 0 may hold
            // at 0 before its recovery and at 1 after it, and the 1.0e-6 lets rounding in the
            // sampler through.
            for (size_t k = 1; k < v.size(); ++k)
                EXPECT_TRUE (rising ? v[k] >= v[k - 1] - 1.0e-6f : v[k] <= v[k - 1] + 1.0e-6f) << "sample " << k;
            // Without this a flat line would pass the loop above in both directions. Row 0 goes
            // from 0 to 1, a change of 1, which is well over the 0.5 required.
            EXPECT_GT (rising ? v.back() - v.front() : v.front() - v.back(), 0.5f);
            continue;
        }

        // Gates, plucks and peaks take the same path, as runs above the threshold; dips are the
        // runs at or below it. In row 9 the curve stays at 1 up to 0.4988 and is 0 from 0.5 on,
        // which gives one run at threshold 0.50. In row 55 each pluck starts at 1 and decays
        // through 0.25 before the next begins, which gives four.
        const auto found =
            f.count == Count::Levels ? heldLevels (v, f.threshold) : runMaxima (v, f.threshold, f.count != Count::Dips);
        // A wrong count does not stop the test, so the order below and the remaining shapes are
        // still reported in the same run.
        EXPECT_EQ ((int) found.size(), f.expected);
        // Row 18 needs its four maxima to drop one after another, which is how its echoes getting
        // quieter is measured. Row 58 needs the reverse, and rows marked Any pass here whatever
        // the values are.
        EXPECT_TRUE (ordered (found, f.trend));
    }
}
