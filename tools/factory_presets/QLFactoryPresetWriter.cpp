/*
 * Turns the recipes of the factory preset table into complete preset documents and saves them to a
 * folder. For each table index, the entry fills a recipe, whose values overwrite the saved state
 * of an untouched sequencer. That state is then loaded into a new processor's sequencer, and the
 * processor's manager writes the final document from it. The steps depend on this order, because
 * the manager saves whatever the sequencer holds at that moment. The helpers in the unnamed
 * namespace translate recipe units, such as positions on a logarithmic scale and curve points,
 * into stored attributes.
 */
#include "QLFactoryPresetWriter.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "presets/QLPresetFile.h"
#include "sequencer/QLSequencer.h"
#include "ui/draw/QLDrawShapeSampler.h"

#include "QLFactoryPresetTable.h"

#include <cmath>
#include <iterator>

namespace
{
    // The position in this list is the recipe's driveAlgorithm number, so reordering the names
    // changes the algorithm that existing recipes select.
    constexpr const char* algorithmNames[] { "density", "pv1", "fracture", "comb", "lofi" };
    // Paired by position with the recipe's effect array: name c receives effect[c]. A name added
    // here needs a matching element there.
    constexpr const char* effectControlNames[] { "effect1CombCenter", "effect1CombFeedback",    "effect1RingFrequency",
                                                 "effect1RingShape",  "effect1DensityHighPass", "effect1DriveTone",
                                                 "effect1CrushDepth" };

    /** Four decimals keep the files readable; nobody hears the difference. */
    double rounded (double value)
    {
        // For example, 0.123456 becomes 1234.56, rounds to 1235 and returns 0.1235.
        return std::round (value * 10000.0) / 10000.0;
    }

    /** A position on the logarithmic scale of the range as the normalised (linear) cutoff the filter
        takes. */
    double toNormalised (const QLFactoryPresetRecipe& r, double position)
    {
        // Needs minHz above zero and maxHz different from it, since both the ratio and the last
        // division depend on them. With 100 to 10000 Hz, position 0.5 gives 100 * 100^0.5 = 1000
        // Hz, which is (1000 - 100) / 9900, about 0.091 on the linear scale.
        const auto lo = (double) r.minHz, hi = (double) r.maxHz;
        const auto hz = lo * std::pow (hi / lo, juce::jlimit (0.0, 1.0, position));
        return juce::jlimit (0.0, 1.0, (hz - lo) / (hi - lo));
    }

    // The points must fit into shape.points, as the loop fills it by index without checking.
    // sanitise() comes last because it needs the points, their count and the length in place.
    QLDraw::Shape makeShape (const std::vector<QLDraw::Point>& points, int length)
    {
        QLDraw::Shape shape;
        shape.numPoints = (int) points.size();
        shape.length = length;

        for (size_t i = 0; i < points.size(); ++i)
            shape.points[i] = points[i];

        shape.sanitise();
        return shape;
    }

    void addCurve (juce::XmlElement& parent, const char* tag, const QLDraw::Shape& shape)
    {
        // The parent element owns the new child, so the raw pointer is only borrowed here.
        auto* curve = parent.createNewChildElement (tag);
        curve->setAttribute ("length", shape.length);

        // Takes the count from the finished shape rather than from the recipe's point list, so the
        // output reflects what sanitise() left.
        for (int i = 0; i < shape.numPoints; ++i)
        {
            auto* point = curve->createNewChildElement ("Point");
            point->setAttribute ("x", (double) shape.points[(size_t) i].x);
            point->setAttribute ("y", (double) shape.points[(size_t) i].y);
            point->setAttribute ("curve", (double) shape.points[(size_t) i].curve);
        }
    }

    bool contains (const std::vector<int>& indices, int i)
    {
        return std::find (indices.begin(), indices.end(), i) != indices.end();
    }

    /** The step values of one channel over all 64 steps (the pattern repeats over the sequence length). */
    std::array<double, QLSequencer::maxSteps> channelValues (const QLFactoryPresetRecipe& r, bool left)
    {
        // Starts at zero, and the loops below stop at numSteps, so later steps stay 0, as does the
        // whole channel when there is no pattern outside draw mode. numSteps must not exceed
        // maxSteps.
        std::array<double, QLSequencer::maxSteps> values {};
        // The right channel falls back to the left curve when it has none of its own. The pattern
        // choice below also requires stereo, which the curve choice does not look at.
        const auto& curve = left || r.curveRight.empty() ? r.curveLeft : r.curveRight;
        const auto& pattern = left || r.right.empty() || ! r.stereo ? r.left : r.right;

        if (r.mode == QLFactoryPresetRecipe::draw)
        {
            // The steps follow the curve, so leaving draw mode keeps the shape.
            QLDraw::ShapeSampler sampler;
            sampler.setShape (makeShape (curve, r.numSteps));

            // Samples the curve at the middle of each step: with 16 steps, step 0 reads at 0.03125
            // and step 15 at 0.96875. The values are stored as they come, without the logarithmic
            // conversion that patterns get.
            for (int i = 0; i < r.numSteps; ++i)
                values[(size_t) i] = rounded (sampler.valueAt ((i + 0.5) / r.numSteps));
        }
        else if (! pattern.empty())
        {
            // The modulo repeats a short pattern: with three values, step 7 uses value 1.
            for (int i = 0; i < r.numSteps; ++i)
                values[(size_t) i] = rounded (toNormalised (r, pattern[(size_t) i % pattern.size()]));
        }

        return values;
    }

    /** Writes the recipe onto a bare sequencer's state element, in the attributes the state reader takes. */
    void applyRecipe (const QLFactoryPresetRecipe& r, juce::XmlElement& state)
    {
        state.setAttribute ("quantization", r.quantization);
        state.setAttribute ("numSteps", r.numSteps);
        state.setAttribute ("shuffle", r.shuffle);
        state.setAttribute ("smooth", r.smooth);
        state.setAttribute ("dryWet", r.dryWet);
        state.setAttribute ("minFilterFrequency", (double) r.minHz);
        state.setAttribute ("maxFilterFrequency", (double) r.maxHz);
        state.setAttribute ("filterResonance", (double) r.resonance);
        state.setAttribute ("filterType", r.filterType);
        state.setAttribute ("drive1Value", (double) r.driveValue);
        state.setAttribute ("drive1Active", r.driveActive ? 1 : 0);
        state.setAttribute ("drive1Mix", (double) r.driveMix);
        state.setAttribute ("signalChainOrder", r.chainOrder);
        state.setAttribute ("drive1Link", r.driveLink ? 1 : 0);
        // Clamping keeps the lookup inside the name list, so 7 selects "lofi" and -1 selects
        // "density".
        state.setAttribute ("drive1Algorithm", algorithmNames[juce::jlimit (0, 4, r.driveAlgorithm)]);

        for (size_t c = 0; c < std::size (effectControlNames); ++c)
            state.setAttribute (effectControlNames[c], (double) r.effect[c]);

        state.setAttribute ("drive1Stereo", r.driveStereo ? 1 : 0);
        state.setAttribute ("infinityActive", r.infinity ? 1 : 0);
        state.setAttribute ("infinitySteps", r.infinitySteps);
        state.setAttribute ("disActive", r.disintegrate ? 1 : 0);
        state.setAttribute ("disGrowActive", r.grow ? 1 : 0);
        state.setAttribute ("disGrowSteps", r.disSteps);
        state.setAttribute ("stereoSequencerActive", r.stereo ? 1 : 0);
        state.setAttribute ("motionActive", r.motion);
        state.setAttribute ("flowMode", r.flow ? 1 : 0);
        // Draw and binary come from the same mode field, so at most one of the two flags is 1; any
        // other mode writes 0 to both.
        state.setAttribute ("drawMode", r.mode == QLFactoryPresetRecipe::draw ? 1 : 0);
        state.setAttribute ("binaryMode", r.mode == QLFactoryPresetRecipe::binary ? 1 : 0);
        state.setAttribute ("complexity", r.complexity);
        state.setAttribute ("randomMode", r.randomMode);
        state.setAttribute ("sequenceStart", r.rangeStart);
        // A negative rangeEnd means up to the last step, so 16 steps give 15.
        state.setAttribute ("sequenceEnd", r.rangeEnd < 0 ? r.numSteps - 1 : r.rangeEnd);

        const auto left = channelValues (r, true);
        const auto right = channelValues (r, false);
        // The right channel has its own bypass list only when it also plays its own pattern;
        // otherwise it mirrors the left one.
        const auto& bypassRight = r.stereo && ! r.right.empty() ? r.bypassRight : r.bypassLeft;

        // Covers all maxSteps steps, not just numSteps, so no step value of the bare sequencer
        // remains.
        for (int i = 0; i < QLSequencer::maxSteps; ++i)
        {
            // Right-channel attributes continue the numbering after the left ones: with 64 steps,
            // the first right step is number 64.
            const auto n = juce::String (i), m = juce::String (QLSequencer::maxSteps + i);
            // One lock list serves both channels, and entries at or beyond numSteps are ignored.
            const auto locked = contains (r.locks, i) && i < r.numSteps;
            state.setAttribute ("stepsLeftLock" + n, locked ? 1 : 0);
            state.setAttribute ("stepsLeftNormalizedCutoffFrequency" + n, left[(size_t) i]);
            state.setAttribute ("stepsLeftBypassed" + n, contains (r.bypassLeft, i) ? 1 : 0);
            state.setAttribute ("stepsRightLock" + m, locked ? 1 : 0);
            state.setAttribute ("stepsRightNormalizedCutoffFrequency" + m, right[(size_t) i]);
            state.setAttribute ("stepsRightBypassed" + m, contains (bypassRight, i) ? 1 : 0);
        }

        if (r.mode == QLFactoryPresetRecipe::draw)
        {
            // Any curves already in the state go first, so that exactly one DrawCurves element
            // remains.
            QLPresetFile::removeChildren (state, "DrawCurves");
            auto* curves = state.createNewChildElement ("DrawCurves");
            curves->setAttribute ("version", "3");
            curves->setAttribute ("snapX", 1);
            curves->setAttribute ("snapY", 1);
            curves->setAttribute ("gridX", 16);
            curves->setAttribute ("gridY", 8);

            // Built with the same points and length as in channelValues, so curves and step values
            // agree. Each shape is written twice, as the curve and as its source.
            const auto leftShape = makeShape (r.curveLeft, r.numSteps);
            const auto rightShape = r.curveRight.empty() ? leftShape : makeShape (r.curveRight, r.numSteps);
            addCurve (*curves, "Left", leftShape);
            addCurve (*curves, "Right", rightShape);
            addCurve (*curves, "SourceLeft", leftShape);
            addCurve (*curves, "SourceRight", rightShape);
        }
    }

    void stripQuickPresetItems (juce::XmlElement& root)
    {
        root.removeAttribute ("noQuickPresetsLoaded");
        QLPresetFile::removeChildren (root, "quickPresetsStatus");
        QLPresetFile::removeChildren (root, "quickPresets");
    }
} // namespace

int QLFactoryPresetWriter::getNumPresets() noexcept
{
    return (int) std::size (QLFactoryPresetTable::entries);
}

juce::String QLFactoryPresetWriter::getName (int index)
{
    // An index outside the table gives an empty string instead of reading past the entries.
    return juce::isPositiveAndBelow (index, getNumPresets()) ? juce::String (QLFactoryPresetTable::entries[index].name)
                                                             : juce::String();
}

std::unique_ptr<juce::XmlElement> QLFactoryPresetWriter::buildDocument (int index)
{
    // Callers must check for null, which is the answer to an index outside the table.
    if (! juce::isPositiveAndBelow (index, getNumPresets()))
        return nullptr;

    const auto& entry = QLFactoryPresetTable::entries[index];
    // The entry starts from a default recipe, so whatever it leaves alone keeps the default value.
    QLFactoryPresetRecipe recipe;
    entry.build (recipe);

    // A fresh processor per preset, so that no setting leaks from one preset into the next. The recipe
    // goes onto a bare sequencer's state (not onto what the processor loaded at start) and through the
    // state reader, so the stored document is exactly what the program itself saves for that sound.
    QLProcessor processor;
    auto& manager = processor.getManager();

    juce::XmlElement state ("sequencer");
    {
        // The bare sequencer exists only within this block; its saved state is all that is carried
        // on.
        QLSequencer bare (manager);
        bare.saveStateToXml (&state);
    }
    applyRecipe (recipe, state);
    manager.getSequencer().loadStateFromXml (&state);

    auto root = std::make_unique<juce::XmlElement> (presetRootTag);
    root->setAttribute ("plugin-version", pluginVersion);
    root->setAttribute ("name", entry.name);
    root->setAttribute ("favorite", "0");
    // Must follow loadStateFromXml, or the document would hold the sound the processor started
    // with. The quick-preset items can be removed only after this call has filled the root.
    manager.saveStateToXml (root.get(), true);
    stripQuickPresetItems (*root);
    return root;
}

bool QLFactoryPresetWriter::writeAll (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    // Stops at the first failure and leaves the files already written in place. Names must be
    // unique within the table, since two equal names would lead to the same file.
    for (int index = 0; index < getNumPresets(); ++index)
    {
        const auto root = buildDocument (index);

        if (root == nullptr
            || ! QLPresetFile::writeDocument (folder.getChildFile (getName (index) + "." + presetFileExtension), *root))
            return false;
    }

    return true;
}
