// The sequencer's state element: the attributes, the "Snake" and "DrawCurves" children and the 128 steps that
// processor states, preset files and quick-preset slots store. Stored presets depend on every name and order here.

#include "sequencer/QLSequencer.h"

#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"
#include "ui/draw/QLDrawPluckShape.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
    constexpr int defaultQuantization = 5;
    constexpr int defaultNumSteps = 16;
    constexpr int defaultDisGrowSteps = 32;
    constexpr float defaultDriveValue = 0.7f;
    constexpr float defaultDriveMix = 0.45f;
    constexpr double defaultStepValue = 0.5;

    /** Below this magnitude doubles are written in scientific form. */
    constexpr double smallStateValue = 0.01;

    /** Doubles are stored in their exact shortest form. */
    void setDouble (juce::XmlElement& e, const juce::Identifier& name, double value)
    {
        e.setAttribute (name, QLSequencer::doubleToStateText (value));
    }

    /** Stored names of the algorithms 0..5. */
    const char* const algorithmNames[] { "density", "pv1", "fracture", "comb", "lofi", "none" };

    /** Names of the first slot's effect controls, in control order. */
    const char* const effectControlNames[] { "effect1CombCenter", "effect1CombFeedback",    "effect1RingFrequency",
                                             "effect1RingShape",  "effect1DensityHighPass", "effect1DriveTone",
                                             "effect1CrushDepth" };

    /** Attributes of the second slot that older presets carry; never read (but "drive2Post") and dropped on save. */
    const char* const legacySecondSlotAttributes[] { "drive2Algorithm",
                                                     "effect2Loaded",
                                                     "drive2Value",
                                                     "drive2Active",
                                                     "drive2Mix",
                                                     "drive2Post",
                                                     "drive2Link",
                                                     "drive2Stereo",
                                                     "effect2CombCenter",
                                                     "effect2CombFeedback",
                                                     "effect2RingFrequency",
                                                     "effect2RingShape",
                                                     "effect2DensityHighPass",
                                                     "effect2DriveTone",
                                                     "effect2CrushDepth" };

    const char* const curveTags[] { "Left", "Right", "SourceLeft", "SourceRight" };

    /** A stored 8-bit setting as the engine plays it: a value beyond the last one it knows reads as the
        fallback, so the host, the views and the sound agree. */
    juce::uint8 readSetting (const juce::XmlElement& e, const char* name, int last, int fallback)
    {
        const auto value = (juce::uint8) e.getIntAttribute (name, fallback);
        return value <= last ? value : (juce::uint8) fallback;
    }

    /** Algorithm of a stored name; exact comparison, anything unknown is density. */
    QLDriveAlgorithm algorithmForName (const juce::String& name)
    {
        struct NameAndAlgorithm
        {
            const char* name;
            QLDriveAlgorithm algorithm;
        };

        static constexpr NameAndAlgorithm table[] {
            { "density", QLDriveAlgorithm::density },  { "pv1", QLDriveAlgorithm::drive },
            { "commutator", QLDriveAlgorithm::drive }, { "fracture", QLDriveAlgorithm::crush },
            { "edge", QLDriveAlgorithm::crush },       { "comb", QLDriveAlgorithm::comb },
            { "lofi", QLDriveAlgorithm::loFi },        { "ring", QLDriveAlgorithm::loFi },
            { "none", QLDriveAlgorithm::none }
        };

        for (const auto& entry : table)
            if (name == entry.name)
                return entry.algorithm;

        return QLDriveAlgorithm::density;
    }

    /** Builds the curve array of a DrawCurves record in the order of curveTags. */
    std::array<QLDraw::Shape*, 4> curvesOf (QLSequencer::DrawCurves& curves)
    {
        return { &curves.left, &curves.right, &curves.sourceLeft, &curves.sourceRight };
    }

    void writeCurve (juce::XmlElement& parent, const char* tag, const QLDraw::Shape& shape)
    {
        auto* curve = parent.createNewChildElement (tag);
        curve->setAttribute ("length", shape.length);

        const auto numPoints = std::clamp (shape.numPoints, QLDraw::Shape::minPoints, QLDraw::Shape::maxPoints);

        for (int i = 0; i < numPoints; ++i)
        {
            const auto& p = shape.points[(size_t) i];
            auto* point = curve->createNewChildElement ("Point");
            setDouble (*point, "x", (double) p.x);
            setDouble (*point, "y", (double) p.y);
            setDouble (*point, "curve", (double) p.curve);
        }
    }

    /** A stored curve: at most 32 points; fewer than 2 give the flat default curve. */
    QLDraw::Shape readCurve (const juce::XmlElement& curve, int fallbackLength)
    {
        QLDraw::Shape shape;
        int count = 0;

        for (auto* point : curve.getChildWithTagNameIterator ("Point"))
        {
            if (count == QLDraw::Shape::maxPoints)
                break;

            auto& p = shape.points[(size_t) count++];
            p.x = (float) point->getDoubleAttribute ("x", 0.0);
            p.y = (float) point->getDoubleAttribute ("y", 0.5);
            p.curve = (float) point->getDoubleAttribute ("curve", 0.0);
        }

        if (count < QLDraw::Shape::minPoints)
            shape = QLDraw::Shape();
        else
            shape.numPoints = count;

        shape.length = curve.getIntAttribute ("length", fallbackLength);
        return shape;
    }

    /** A stored step value; a non-finite one would spread through the generators' means, so it reads as the
        default. */
    double readStepValue (const juce::String* text)
    {
        const auto v = text != nullptr ? text->getDoubleValue() : defaultStepValue;
        return std::isfinite (v) ? v : defaultStepValue;
    }

    /** A stored flag, read as the framework's boolean attributes are: true when its first character after
        white space is 1, t, T, y or Y. */
    bool readStepFlag (const juce::String* text)
    {
        if (text == nullptr)
            return false;

        const auto first = *text->getCharPointer().findEndOfWhitespace();
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    /** The values of the step attributes ("steps" Left|Right, Lock|NormalizedCutoffFrequency|Bypassed, number;
        left numbers 0..63, right 64..127), found in one pass over the element's attributes: looking each of the
        384 up by name compares it with every attribute before it, and a state holds over 400. The first of
        duplicate names counts, as with a lookup by name. */
    class StepAttributes
    {
    public:
        static constexpr int numNumbers = 2 * QLSequencer::maxSteps;

        enum Kind
        {
            lock,
            cutoff,
            bypassed
        };

        explicit StepAttributes (const juce::XmlElement& e)
        {
            values.fill (nullptr);

            for (int i = 0, n = e.getNumAttributes(); i < n; ++i)
            {
                const auto slot = slotOf (e.getAttributeName (i));

                if (slot >= 0 && values[(size_t) slot] == nullptr)
                    values[(size_t) slot] = &e.getAttributeValue (i);
            }
        }

        /** The attribute's text, or null when it is absent. */
        const juce::String* get (Kind kind, int number) const noexcept
        {
            return values[(size_t) (kind * numNumbers + number)];
        }

    private:
        static int slotOf (const juce::String& name)
        {
            auto rest = name.getCharPointer();

            if (! skip (rest, "steps"))
                return -1;

            const auto left = skip (rest, "Left");

            if (! left && ! skip (rest, "Right"))
                return -1;

            const auto kind = skip (rest, "Lock")                        ? lock
                              : skip (rest, "NormalizedCutoffFrequency") ? cutoff
                              : skip (rest, "Bypassed")                  ? bypassed
                                                                         : -1;

            if (kind < 0 || rest.isEmpty() || (*rest == '0' && rest[1] != 0))
                return -1;

            int number = 0;

            for (; ! rest.isEmpty(); ++rest)
            {
                if (*rest < '0' || *rest > '9' || number >= numNumbers)
                    return -1;

                number = number * 10 + (int) (*rest - '0');
            }

            const auto first = left ? 0 : QLSequencer::maxSteps;

            if (number < first || number >= first + QLSequencer::maxSteps)
                return -1;

            return kind * numNumbers + number;
        }

        static bool skip (juce::String::CharPointerType& text, const char* word) noexcept
        {
            auto t = text;

            for (; *word != 0; ++word, ++t)
                if (*t != (juce::juce_wchar) (unsigned char) *word)
                    return false;

            text = t;
            return true;
        }

        std::array<const juce::String*, 3 * numNumbers> values;
    };
} // namespace

//==============================================================================
juce::String QLSequencer::doubleToStateText (double value)
{
    // The framework's own double text keeps at most 15 or 16 digits: a value read back from it can write
    // different text. std::to_chars gives the shortest exact form and ignores the locale.
    char text[64];
    // The framework's reader keeps 18 digits counted from the first one after the point, so small
    // values go in scientific form.
    const auto small = value != 0.0 && std::abs (value) < smallStateValue;
    const auto result = small ? std::to_chars (text, text + sizeof (text) - 3, value, std::chars_format::scientific)
                              : std::to_chars (text, text + sizeof (text) - 3, value);
    auto* end = result.ptr;

    if (std::isfinite (value) && std::none_of (text, end, [] (char c) { return c == '.' || c == 'e'; }))
    {
        *end++ = '.';
        *end++ = '0';
    }

    return juce::String (text, (size_t) (end - text));
}

void QLSequencer::saveStateToXml (juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    auto& e = *element;
    const EditScope scope (*this);

    const auto flag = [] (bool on) { return on ? 1 : 0; };
    const auto order = signalChainOrder.load();
    const auto algorithm = driveAlgorithm.load();

    e.setAttribute ("quantization", (int) quantization.load());
    e.setAttribute ("numSteps", (int) numSteps.load());
    setDouble (e, "shuffle", shuffle.load());
    setDouble (e, "smooth", smooth.load());
    setDouble (e, "dryWet", dryWet.load());
    e.setAttribute ("lockStep", flag (lockStepsActive.load()));
    setDouble (e, "minFilterFrequency", (double) getMinFilterFrequency());
    setDouble (e, "maxFilterFrequency", (double) getMaxFilterFrequency());
    setDouble (e, "filterResonance", (double) filterResonance.load());
    e.setAttribute ("filterType", (int) filterType.load());
    setDouble (e, "drive1Value", (double) driveValue.load());
    e.setAttribute ("drive1Active", flag (driveActive.load()));
    setDouble (e, "drive1Mix", (double) driveMix.load());
    e.setAttribute ("signalChainOrder", order);
    e.setAttribute ("drive1Post", flag (isDrive1Post (order)));
    e.setAttribute ("drive1Link", flag (driveLink.load()));
    e.setAttribute ("drive1Algorithm", algorithmNames[algorithm >= 0 && algorithm <= 5 ? algorithm : 0]);
    e.setAttribute ("effect1Loaded", flag (effectLoaded[0].load()));

    for (int c = 0; c < numEffectControls; ++c)
        setDouble (e, effectControlNames[c], (double) effectControls[0][(size_t) c].load());

    e.setAttribute ("drive1Stereo", flag (driveStereo.load()));

    for (const auto* name : legacySecondSlotAttributes)
        e.removeAttribute (name);

    const auto currentMode = mode.load();

    e.setAttribute ("infinityActive", flag (infinityActive.load()));
    e.setAttribute ("infinitySteps", (int) infinitySteps.load());
    e.setAttribute ("disActive", flag (disintegrationActive.load()));
    e.setAttribute ("disGrowActive", flag (disGrowActive.load()));
    e.setAttribute ("disGrowSteps", (int) disGrowSteps.load());
    e.setAttribute ("stereoSequencerActive", flag (stereoSequencerActive.load()));
    e.setAttribute ("motionActive", (int) motion.load());
    e.setAttribute ("flowMode", flag (flowMode.load()));
    e.setAttribute ("drawMode", flag (currentMode == Mode::draw));
    e.setAttribute ("binaryMode", flag (currentMode == Mode::binary));

    auto* snake = e.createNewChildElement ("Snake");
    snake->setAttribute ("version", "1");
    snake->setAttribute ("enabled", flag (currentMode == Mode::snake));
    snake->setAttribute ("paused", flag (snakePaused.load()));

    {
        juce::Array<juce::XmlElement*> stale;

        for (auto* child : e.getChildIterator())
            if (child->hasTagName ("DrawCurves"))
                stale.add (child);

        for (auto* child : stale)
            e.removeChildElement (child, true);
    }

    // What the draw view shows: a complexity still waiting for the timer is applied already.
    auto curves = getDrawCurves();
    auto* draw = e.createNewChildElement ("DrawCurves");
    draw->setAttribute ("version", "3");
    draw->setAttribute ("snapX", flag (curves.snapX));
    draw->setAttribute ("snapY", flag (curves.snapY));
    draw->setAttribute ("gridX", curves.gridX);
    draw->setAttribute ("gridY", curves.gridY);

    const auto shapes = curvesOf (curves);

    for (size_t i = 0; i < shapes.size(); ++i)
        writeCurve (*draw, curveTags[i], *shapes[i]);

    const auto pending = pendingComplexity.load();
    // Complexity is held at float precision once set; the initial 0.55 is written as a loaded one will be.
    setDouble (e, "complexity", (double) (float) (pending >= 0.0 ? pending : complexity.load()));
    e.setAttribute ("randomMode", (int) randomMode.load());
    e.setAttribute ("bypass", flag (bypass.load()));
    e.setAttribute ("sequenceStart", (int) rangeStart.load());
    e.setAttribute ("sequenceEnd", (int) rangeEnd.load());

    const auto writeSteps = [&] (const Steps& steps, const char* side, int firstNumber)
    {
        const auto prefix = juce::String ("steps") + side;

        for (int i = 0; i < maxSteps; ++i)
        {
            const auto& step = steps[(size_t) i];
            const auto number = juce::String (firstNumber + i);
            e.setAttribute (prefix + "Lock" + number, flag (step.locked));
            setDouble (e, prefix + "NormalizedCutoffFrequency" + number, step.normalizedCutoff);
            e.setAttribute (prefix + "Bypassed" + number, flag (step.bypassed));
        }
    };

    writeSteps (stepsLeft, "Left", 0);
    writeSteps (stepsRight, "Right", maxSteps);
}

//==============================================================================
void QLSequencer::loadStateFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    const auto& e = *element;

    setFreeze (false, false);

    const EditScope scope (*this);

    // Deferred generator work belongs to the state being replaced.
    infinityClockGeneration.fetch_add (1);
    stepClockGeneration.fetch_add (1);
    infinityCycleDone.store (0);
    pendingRandomRequest.store (false);
    pendingComplexity.store (-1.0);
    pendingComplexityNotifyHost.store (false);
    pendingRemixEnd.store (false);

    // Off the message thread an end would only be left for the timer, which would then put the kept pattern
    // back over the loaded one: there the kept pattern is dropped instead.
    if (QLProcessor::isMessageThreadOutsideAudio())
        applyMomentaryRemix (false);
    else
        discardMomentaryRemix();

    // Draw curves.
    {
        const auto storedNumSteps = e.getIntAttribute ("numSteps", defaultNumSteps);
        DrawCurves curves;

        if (const auto* draw = e.getChildByName ("DrawCurves"))
        {
            curves.snapX = draw->getBoolAttribute ("snapX", true);
            curves.snapY = draw->getBoolAttribute ("snapY", true);
            curves.gridX = draw->getIntAttribute ("gridX", 16);
            curves.gridY = draw->getIntAttribute ("gridY", 8);
            curves.sourceValid =
                draw->getChildByName ("SourceLeft") != nullptr && draw->getChildByName ("SourceRight") != nullptr;

            const auto shapes = curvesOf (curves);

            for (size_t i = 0; i < shapes.size(); ++i)
                if (const auto* curve = draw->getChildByName (curveTags[i]))
                    *shapes[i] = readCurve (*curve, storedNumSteps);
        }
        else
        {
            auto pluck = QLDraw::makePluck4Shape();
            pluck.length = storedNumSteps;
            curves.left = curves.right = curves.sourceLeft = curves.sourceRight = pluck;
        }

        setDrawCurves (curves);
    }

    // Mode.
    {
        const auto draw = e.getBoolAttribute ("drawMode", false);

        if (draw != (mode.load() == Mode::draw))
            setSequencerMode (draw ? Mode::draw : Mode::steps, false);

        if (mode.load() != Mode::draw)
        {
            const auto binary = e.getBoolAttribute ("binaryMode", false);

            if (binary != (mode.load() == Mode::binary))
                setSequencerMode (binary ? Mode::binary : Mode::steps, false);
        }
    }

    // Snake: a child without version 1 counts as absent.
    {
        const auto* snake = e.getChildByName ("Snake");
        const auto counts =
            snake != nullptr && snake->hasAttribute ("version") && snake->getIntAttribute ("version") == 1;

        if (counts)
        {
            const auto enabled = snake->getBoolAttribute ("enabled", false);

            if (enabled != (mode.load() == Mode::snake))
                setSequencerMode (enabled ? Mode::snake : Mode::steps, false);
        }
        else if (mode.load() == Mode::snake)
        {
            setSequencerMode (Mode::steps, false);
        }

        // The host is told against the flag as it stood before the silent clear, so a host that saw the snake
        // paused learns when the loaded state leaves it running.
        const auto pausedBefore = snakePaused.load();

        if (mode.load() == Mode::snake)
        {
            snakePaused.store (false);
            snakeResetGeneration.fetch_add (1);
        }

        const auto paused = counts && snake->getBoolAttribute ("paused", false);
        snakePaused.store (paused);

        if (paused != pausedBefore)
            notifyHostParameter (HostParameter::snakePause, paused ? 1.0f : 0.0f);
    }

    setQuantization (readSetting (e, "quantization", QLPlayhead::numDivisions - 1, defaultQuantization));
    setNumOfSteps ((juce::uint8) e.getIntAttribute ("numSteps", defaultNumSteps), false, false);
    setShuffle (e.getDoubleAttribute ("shuffle", 0.0));
    setSmooth (e.getDoubleAttribute ("smooth", 0.5));
    setFilterDryWet (e.getDoubleAttribute ("dryWet", 1.0));
    setLockStepsActive (e.getBoolAttribute ("lockStep", false));
    setFilterFrequencyRange ((float) e.getDoubleAttribute ("minFilterFrequency", 50.0),
                             (float) e.getDoubleAttribute ("maxFilterFrequency", 1001.0));
    setFilterResonance ((float) e.getDoubleAttribute ("filterResonance", 7.0));
    setFilterType (readSetting (e, "filterType", 2, 0));

    const auto storedDriveValue = (float) e.getDoubleAttribute ("drive1Value", (double) defaultDriveValue);
    setDriveValue (storedDriveValue);
    setDriveMix ((float) e.getDoubleAttribute ("drive1Mix", (double) defaultDriveMix));
    setDriveActive (e.getBoolAttribute ("drive1Active", false));

    {
        const auto post1 = e.getBoolAttribute ("drive1Post", true);
        const auto post2 = e.getBoolAttribute ("drive2Post", true);
        const auto fallback = post1 ? (post2 ? 0 : 3) : (post2 ? 2 : 4);
        auto order = e.getIntAttribute ("signalChainOrder", fallback);

        if (order < 0 || order > 5)
            order = fallback;

        setSignalChainOrder (order);
    }

    setDriveLink (e.getBoolAttribute ("drive1Link", false));
    setDriveAlgorithm (0, algorithmForName (e.getStringAttribute ("drive1Algorithm")));

    {
        const auto loaded = e.getBoolAttribute ("effect1Loaded", true);

        if (effectLoaded[0].exchange (loaded) != loaded)
            notifyHostParameter (HostParameter::effect1Loaded, loaded ? 1.0f : 0.0f);
    }

    for (int c = 0; c < numEffectControls; ++c)
    {
        const auto fallback = c == numEffectControls - 1 ? storedDriveValue : effectControlDefaults[(size_t) c];
        setEffectControl (0, c, (float) e.getDoubleAttribute (effectControlNames[c], (double) fallback));
    }

    setDriveStereo (e.getBoolAttribute ("drive1Stereo", true));
    setInfinityActive (e.getBoolAttribute ("infinityActive", false));
    setInfinitySteps ((juce::uint8) std::clamp (e.getIntAttribute ("infinitySteps", 1), 1, 16));
    setDisintegrationActive (e.getBoolAttribute ("disActive", false));
    setDisGrowActive (e.getBoolAttribute ("disGrowActive", e.getBoolAttribute ("growActive", false)));
    setDisGrowStepsSize ((juce::uint8) e.getIntAttribute ("disGrowSteps", defaultDisGrowSteps));
    setStereoSequencerActive (e.getBoolAttribute ("stereoSequencerActive", true));
    setMotion (readSetting (e, "motionActive", 2, 0));
    setFlowMode (e.getBoolAttribute ("flowMode", false));
    setComplexity (e.getDoubleAttribute ("complexity", 0.55), false, false);
    setRandomMode ((QLRandomMode) (juce::uint8) e.getIntAttribute ("randomMode", 0));
    setBypass (e.getBoolAttribute ("bypass", false));

    {
        const auto start = (juce::uint8) e.getIntAttribute ("sequenceStart", 0);
        auto end = (juce::uint8) e.getIntAttribute ("sequenceEnd", 15);

        if (start > end)
            end = start;

        setSequenceRange ({ start, end });
    }

    const StepAttributes stored (e);

    const auto readSteps = [&] (Steps& steps, int firstNumber)
    {
        for (int i = 0; i < maxSteps; ++i)
        {
            auto& step = steps[(size_t) i];
            step.locked = readStepFlag (stored.get (StepAttributes::lock, firstNumber + i));
            step.normalizedCutoff = readStepValue (stored.get (StepAttributes::cutoff, firstNumber + i));
            step.bypassed = readStepFlag (stored.get (StepAttributes::bypassed, firstNumber + i));
        }
    };

    readSteps (stepsLeft, 0);
    readSteps (stepsRight, maxSteps);

    captureSourcePattern();
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}
