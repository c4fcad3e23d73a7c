/*
 * Shows one of the two sequences as a row of value bars with a bypass button for each, and turns
 * mouse gestures on the row into sequencer edits. The pointer handlers write to the sequencer
 * only; the change handlers copy its state into the bars and buttons. A press opens an undo
 * transaction that stays open through the drag until endGesture commits it. A timer follows the
 * play position and catches mode changes and hidden parents.
 */
#include "ui/sequencer/QLSlidersSequencer.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLUndoHistory.h"
#include "ui/foundation/QLTooltipTexts.h"

#include <cmath>

namespace
{
    constexpr juce::uint32 backgroundColour = 0xFF373743;
    constexpr juce::uint32 playMarkerColour = 0xFFE5E5E6;
    constexpr double gateThreshold = 0.01;

    // Both ends belong to the range: 4 to 7 covers the four steps 4, 5, 6 and 7.
    bool inRange (int step, juce::Range<unsigned char> range) noexcept
    {
        return step >= (int) range.getStart() && step <= (int) range.getEnd();
    }
} // namespace

QLSlidersSequencer::QLSlidersSequencer (bool isLeftLane, QLManager& m)
    : manager (m)
    , sequencer (m.getSequencer())
    , leftLane (isLeftLane)
{
    // An opaque component must cover its whole area, which paint does with fillAll.
    setOpaque (true);
    const auto range = sequencer.getSequenceRange();

    // Children for all maxSteps steps are created once and later only shown or hidden, so the
    // handlers can index any step below maxSteps, whatever the current step count.
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setRange (0.0, 1.0, 0.01);
        // Hides the outline the framework draws around a bar slider without a text box.
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        // The lane handles every press on the bars.
        slider->setInterceptsMouseClicks (false, false);
        slider->setLookAndFeel (&sliderLook);
        slider->getProperties().set ("inRange", inRange (i, range));
        addAndMakeVisible (*slider);

        auto button = std::make_unique<QLStepBypassButton> ("StepBypassButton");
        button->setClickingTogglesState (true);
        button->setTriggeredOnMouseDown (true);
        button->getProperties().set ("inRange", inRange (i, range));
        button->getProperties().set ("isBeat", i % 4 == 0);
        button->setTooltip (getTooltipText (QLControlIDs::stepBypassButton));
        button->onClick = [this, step = (juce::uint8) i]
        {
            auto& history = manager.getUndoHistory();
            history.beginTransaction();
            // The click has already flipped the toggle; the model's answer sets it again.
            sequencer.setStepBypassed (leftLane, step, bypassButtons[step]->getToggleState());
            history.commitTransaction();
        };
        addAndMakeVisible (*button);

        sliders[(size_t) i] = std::move (slider);
        bypassButtons[(size_t) i] = std::move (button);
    }

    setInterceptsMouseClicks (true, false);

    quantizationChanged (sequencer.getQuantization(), sequencer.isTriplet());
    startTimer (timerIntervalMs);

    updateModeFlags();
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
        stepChanged (leftLane, (juce::uint8) i);
    // updateModeFlags calls setGateMode only when the flag changes, so this call applies the
    // starting value in either case.
    setGateMode (gateMode);

    numOfStepsChanged (sequencer.getNumSteps());
    // Registration comes last, so every child exists and shows the current state before the first
    // notice can arrive.
    sequencer.addListener (this);
}

QLSlidersSequencer::~QLSlidersSequencer()
{
    // Commits a transaction left open by a drag that is still running when the lane is destroyed.
    endGesture();
    stopTimer();
    sequencer.removeListener (this);

    // The sliders point at the sliderLook member, so they let go of it before either is destroyed.
    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);

    for (auto& button : bypassButtons)
        button.reset();
    for (auto& slider : sliders)
        slider.reset();
}

void QLSlidersSequencer::updateModeFlags()
{
    // The mode is cached so that timerCallback can notice a change by comparing. Gate mode is on
    // in binary mode, and also whenever flow mode is off.
    binaryMode = sequencer.getMode() == QLSequencer::Mode::binary;
    const auto gate = binaryMode || ! sequencer.isFlowMode();
    if (gate != gateMode)
        setGateMode (gate);
}

//==============================================================================
void QLSlidersSequencer::stepChanged (bool leftSequence, juce::uint8 step)
{
    // Notices for the other lane are dropped, and the bound check protects the array accesses
    // below.
    if (leftSequence != leftLane || step >= QLSequencer::maxSteps)
        return;

    const auto record = sequencer.getStep (leftLane, step);
    const auto binary = sequencer.getMode() == QLSequencer::Mode::binary;
    auto& slider = *sliders[step];
    auto& props = slider.getProperties();
    props.set ("lock", record.locked);
    props.set ("bypassed", record.bypassed);
    props.set ("binaryMode", binary);

    // Binary mode snaps only what is shown: a stored 0.7 appears as a full bar and 0.3 as an empty
    // one, and nothing is written back here.
    const auto value = binary ? (record.normalizedCutoff >= 0.5 ? 1.0 : 0.0) : record.normalizedCutoff;
    // Without notification, so a model update is not reported again as a change of the control.
    slider.setValue (value, juce::dontSendNotification);
    bypassButtons[step]->setToggleState (record.bypassed, juce::dontSendNotification);
    // Setting a property does not repaint, and neither does setting an unchanged value, so a
    // change of lock or bypass alone needs this call.
    slider.repaint();
    bypassButtons[step]->repaint();
}

void QLSlidersSequencer::sequencePatternChanged()
{
    // Every step is refreshed, hidden ones included, so raising the step count later reveals
    // current values.
    updateModeFlags();
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
        stepChanged (leftLane, (juce::uint8) i);
}

void QLSlidersSequencer::stepLockChanged (bool leftSequence, juce::uint8 step)
{
    if (leftSequence != leftLane || step >= QLSequencer::maxSteps)
        return;

    sliders[step]->getProperties().set ("lock", sequencer.getStep (leftLane, step).locked);
    sliders[step]->repaint();
}

void QLSlidersSequencer::numOfStepsChanged (juce::uint8)
{
    // The count is read from the sequencer, not the argument, so this matches what resized uses.
    const auto n = (int) sequencer.getNumSteps();
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
    {
        sliders[(size_t) i]->setVisible (i < n);
        bypassButtons[(size_t) i]->setVisible (i < n);
    }
    // The lane's own bounds have not changed, so the framework would not lay out the new slices by
    // itself.
    resized();
}

void QLSlidersSequencer::setInRange (int step, juce::Range<unsigned char> range)
{
    const auto within = inRange (step, range);
    auto& slider = *sliders[(size_t) step];
    auto& button = *bypassButtons[(size_t) step];
    // Hidden steps get the flag too and are painted correctly once shown; only the repaint is
    // skipped for them.
    slider.getProperties().set ("inRange", within);
    button.getProperties().set ("inRange", within);

    if (slider.isVisible())
    {
        slider.repaint();
        button.repaint();
    }
}

void QLSlidersSequencer::sequenceRangeChanged (juce::Range<unsigned char> range)
{
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
        setInRange (i, range);
}

void QLSlidersSequencer::quantizationChanged (juce::uint8, bool triplet)
{
    // Beats fall on steps 0, 3, 6 and so on for triplets, otherwise on 0, 4, 8.
    const auto beat = triplet ? 3 : 4;
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
        bypassButtons[(size_t) i]->getProperties().set ("isBeat", i % beat == 0);

    // The step length changed: the marker waits for the next position.
    playPosition = -1.0;
    repaint();
}

void QLSlidersSequencer::flowModeChanged (bool flow)
{
    // Binary mode wins: turning flow on there leaves gate mode active.
    setGateMode (binaryMode || ! flow);
}

void QLSlidersSequencer::timerCallback()
{
    // A parent hidden mid-drag (a mode or layout switch) tells this view nothing: end the gesture here.
    if (gestureActive)
        for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
            {
                endGesture();
                break;
            }

    // Mode changes may come without a pattern notice.
    if (binaryMode != (sequencer.getMode() == QLSequencer::Mode::binary))
        sequencePatternChanged();

    const auto position = sequencer.getPlayPosition();
    // Repaints only when the marker has moved; a NaN position never equals anything, so it
    // repaints on every tick.
    if (position != playPosition || std::isnan (position) || std::isnan (playPosition))
    {
        playPosition = position;
        repaint();
    }
}

//==============================================================================
void QLSlidersSequencer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

// Drawn over the children because the bars would otherwise cover the marker.
void QLSlidersSequencer::paintOverChildren (juce::Graphics& g)
{
    // Written as a negated comparison so that NaN is rejected along with the -1 that stands for no
    // position.
    if (! (playPosition >= 0.0))
        return;

    const auto w = (float) getWidth();
    const auto n = (float) juce::jmax (1, (int) sequencer.getNumSteps());
    // The position counts in steps: at a width of 800 with 16 steps, position 4 is centred on x =
    // 200, and the marker is 1.6 px wide. The height comes from the first bar, not the whole lane.
    const auto m = juce::jmax (1.5f, w * 0.099999994f * 0.02f);
    const auto& first = *sliders[0];
    g.setColour (juce::Colour (playMarkerColour));
    g.fillRect (juce::Rectangle<float> ((float) playPosition * w / n - m / 2.0f, (float) first.getY(), m,
                                        (float) first.getHeight()));
}

void QLSlidersSequencer::resized()
{
    const auto n = juce::jmin ((int) sequencer.getNumSteps(), QLSequencer::maxSteps);
    if (n <= 0)
        return;

    // Edges rounded one by one, so neighbouring slices share their edge.
    const auto toInt = [] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                                         juce::roundToInt (r.getRight()),
                                                         juce::roundToInt (r.getBottom()));
    };

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Slices keep their fractional width: 100 px over 3 steps gives edges at 0, 33, 67 and 100, so
    // the bars are 33, 34 and 33 px wide with no gaps.
    const auto s = juce::jmax (0.0f, w / (float) n);
    const auto barHeight = juce::jmax (0.0f, sliderHeight * h);
    const auto stripHeight = bypassHeight * h;
    juce::Rectangle<float> area (0.0f, 0.0f, w, h);

    for (int i = 0; i < n; ++i)
    {
        const auto slice = area.removeFromLeft (juce::jmin (area.getWidth(), s));
        sliders[(size_t) i]->setBounds (toInt ({ slice.getX(), 0.0f, slice.getWidth(), barHeight }));
        bypassButtons[(size_t) i]->setBounds (toInt ({ slice.getX(), h - stripHeight, slice.getWidth(), stripHeight }));
    }
}

//==============================================================================
bool QLSlidersSequencer::canEdit() const noexcept
{
    // These checks keep the divisors in stepAt and applyPosition above zero, so both rely on the
    // caller having asked canEdit first.
    const auto& first = *sliders[0];
    return getWidth() > 0 && getHeight() > 0 && first.getWidth() > 0 && first.getHeight() > 0
           && sequencer.getNumSteps() > 0;
}

juce::uint8 QLSlidersSequencer::stepAt (float x) const noexcept
{
    // With a width of 800 and 16 steps a column is 50 px: x = 430 gives step 8, while x = -20
    // gives 0 and x = 900 gives 15, so a drag beyond the lane edits the outermost step.
    const auto n = juce::jmin ((int) sequencer.getNumSteps(), QLSequencer::maxSteps);
    const auto column = (double) getWidth() / (double) n;
    const auto step = std::floor ((double) x / column);
    // Clamped before it becomes an integer; a non-finite column counts as the first.
    return (juce::uint8) (std::isfinite (step) ? juce::jlimit (0.0, (double) (n - 1), step) : 0.0);
}

void QLSlidersSequencer::applyPosition (juce::Point<float> position)
{
    const auto step = stepAt (position.x);

    if (sequencer.isLockStepsActive())
    {
        // Each step entered toggles once; the one toggled last is left alone.
        if (step != lastLockedStep)
        {
            // Only the latest step is remembered, so dragging over steps 3, 4 and back to 3
            // toggles step 3 twice.
            sequencer.setLockForStep (leftLane, step);
            lastLockedStep = step;
        }
        return;
    }

    // This copy is taken before the write, so the bypass test at the end sees the state from
    // before this edit.
    const auto record = sequencer.getStep (leftLane, step);
    if (record.locked)
        return;

    // For a bar 200 px high, y = 50 gives 0.75. Positions above the bar give 1, and positions
    // below it or non-finite ones give 0.
    const auto h0 = (double) sliders[0]->getHeight();
    const auto y = std::isfinite (position.y) ? (double) position.y : h0;
    auto v = juce::jlimit (0.0, 1.0, 1.0 - juce::jlimit (0.0, h0, y) / h0);

    // Values under one hundredth become exactly 0, so the v > 0.0 test below treats them as off.
    if (gateMode && v < gateThreshold)
        v = 0.0;

    // Uses the same 0.5 threshold as stepChanged, so the stored value and the bar shown agree.
    const auto binary = sequencer.getMode() == QLSequencer::Mode::binary;
    if (binary)
        v = v >= 0.5 ? 1.0 : 0.0;

    // The value is written before the bypass is lifted. Binary mode lifts it even when the value
    // drawn is 0, whereas gate mode needs a value above 0.
    sequencer.setNormalizedCutOffFrequencyForSeqAndStep (leftLane, step, v);

    // Drawing on a bypassed step in gate or binary mode switches it back on.
    if (record.bypassed && (binary || (gateMode && v > 0.0)))
        sequencer.setStepBypassed (leftLane, step, false);
}

// Release, hiding, the timer and the destructor can all end a gesture. The first one commits and
// later calls find the flag cleared, so the transaction is committed once. Forgetting the last
// locked step lets the next press toggle the same step again.
void QLSlidersSequencer::endGesture()
{
    lastLockedStep = noLockedStep;
    if (! gestureActive)
        return;

    gestureActive = false;
    manager.getUndoHistory().commitTransaction();
}

void QLSlidersSequencer::mouseDown (const juce::MouseEvent& e)
{
    // A lane without area has no step under the pointer.
    if (! canEdit())
        return;

    // Everything up to endGesture falls into this transaction, so a whole drag is undone as one
    // step.
    manager.getUndoHistory().beginTransaction();
    gestureActive = true;
    applyPosition (e.position);
}

void QLSlidersSequencer::mouseDrag (const juce::MouseEvent& e)
{
    // A drag does nothing if its press was refused or its gesture was already ended by the lane
    // being hidden.
    if (gestureActive && canEdit())
        applyPosition (e.position);
}

void QLSlidersSequencer::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void QLSlidersSequencer::mouseDoubleClick (const juce::MouseEvent& e)
{
    // With lock editing active, presses already toggle locks, so a double click adds nothing.
    if (! canEdit() || sequencer.isLockStepsActive())
        return;

    const auto step = stepAt (e.position.x);
    const auto record = sequencer.getStep (leftLane, step);
    // Only a double click on the bar itself counts, not one elsewhere in the step's column.
    if (record.locked || ! sliders[step]->getBounds().toFloat().contains (e.position))
        return;

    // Inside the second press's own transaction the toggle joins it and its release commits both.
    auto& history = manager.getUndoHistory();
    // If the gesture has already ended, the toggle opens and commits a transaction of its own.
    const auto ownTransaction = ! gestureActive;
    if (ownTransaction)
        history.beginTransaction();

    sequencer.setStepBypassed (leftLane, step, ! record.bypassed);

    if (ownTransaction)
        history.commitTransaction();
}

void QLSlidersSequencer::visibilityChanged()
{
    // This covers the lane's own visibility only; hidden parents are found by timerCallback.
    if (! isVisible())
        endGesture();
}
