/*
 * Shows the sequencer's draw curves in one or two lanes and writes edits of shapes, snapping and
 * grid back to it. State comes in by polling: the timer calls refreshFromSequencer(), which sets
 * lanes and controls without notifications, while edits go out through modifyStoredDrawCurves().
 * Edits are wrapped in undo transactions, and finishPendingEdits() closes whatever a drag left
 * open before another kind of edit starts or the view goes away. Factory shapes come from a
 * browser on an overlay that is parented to the plugin editor, not to this component, so its size
 * and lifetime have to be followed through the host.
 */
#include "ui/draw/QLDrawEditor.h"

#include "core/QLManager.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/draw/QLDrawFactoryShapes.h"
#include "ui/draw/QLDrawShapePins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Space left free on each side of the browser, in pixels; a press there reaches the overlay
    // and closes the browser.
    constexpr int browserMargin = 48;
    // Largest difference in x, y or curve at which two points still count as equal.
    constexpr float shapeTolerance = 0.00001f;

    /** Nearest integer, ties to even. */
    int roundEven (double value)
    {
        return (int) std::nearbyint (value);
    }

    /** Same point count and every used point within the tolerance; lengths are not compared. */
    bool sameCurve (const QLDraw::Shape& a, const QLDraw::Shape& b)
    {
        // Checked first, so the loop below compares used points on both sides. Lengths are left
        // out because applyFactoryShape() replaces the length with the step count.
        if (a.numPoints != b.numPoints)
            return false;

        for (int i = 0; i < a.numPoints; ++i)
        {
            const auto& p = a.points[(size_t) i];
            const auto& q = b.points[(size_t) i];

            if (std::abs (p.x - q.x) > shapeTolerance || std::abs (p.y - q.y) > shapeTolerance
                || std::abs (p.curve - q.curve) > shapeTolerance)
                return false;
        }

        return true;
    }

    const char* targetText (QLDrawEditor::ShapeTarget target)
    {
        switch (target)
        {
            case QLDrawEditor::ShapeTarget::left: return "LEFT";
            case QLDrawEditor::ShapeTarget::right: return "RIGHT";
            case QLDrawEditor::ShapeTarget::stereo: break;
        }

        return "STEREO";
    }
} // namespace

//==============================================================================
QLDrawEditor::BrowserOverlay::BrowserOverlay() = default;

// A press on the browser goes to that child component, so this one hears the presses around it.
void QLDrawEditor::BrowserOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

//==============================================================================
QLDrawEditor::QLDrawEditor (QLManager& m)
    : manager (m)
    , sequencer (m.getSequencer())
{
    setComponentID ("drawEditor");

    look.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFE5E5E6));
    look.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFDF9BC));
    look.setColour (juce::ToggleButton::textColourId, juce::Colour (0xFFE5E5E6));
    look.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xFFFDF9BC));
    // A colour set on the button itself takes precedence over the one from the look, so the
    // destination is shown in the colour other text buttons have when on.
    targetButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFDF9BC));

    leftLane.setComponentID ("drawLeft");
    rightLane.setComponentID ("drawRight");

    const auto setUpButton = [] (juce::Button& b, const char* id, const char* tip)
    {
        b.setComponentID (id);
        b.setTooltip (tip);
        b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    };

    setUpButton (presetsButton, "drawShapes", "Browse the 100 factory draw shapes.");
    setUpButton (snapXButton, "drawSnapX", "Snap point positions to the X grid.");
    setUpButton (snapYButton, "drawSnapY", "Snap cutoff values to the Y grid.");
    setUpButton (targetButton, "drawShapeTarget", "Shape destination: Stereo, Left or Right.");

    // Tooltips before the look: a slider hands its tooltip to its text box when the look changes.
    gridXValue.setComponentID ("drawGridX");
    gridXValue.setTooltip ("Drag up/down, scroll or type X grid divisions across the visible loop (1-64), "
                           "independently of Steps.");
    gridYValue.setComponentID ("drawGridY");
    gridYValue.setTooltip ("Drag up/down, scroll or type the Y grid divisions (1-64).");

    overlay.setComponentID ("drawShapeOverlay");

    for (auto* lane : { &leftLane, &rightLane })
    {
        // A drag stores the shape on every mouse move; the transaction around it gathers those
        // writes into one undo step.
        lane->onDragStart = [this] { manager.getUndoHistory().beginTransaction(); };
        lane->onDragEnd = [this] { manager.getUndoHistory().commitTransaction(); };
    }

    leftLane.onShapeChanged = [this] (const QLDraw::Shape& s) { storeLaneShape (true, s); };
    rightLane.onShapeChanged = [this] (const QLDraw::Shape& s) { storeLaneShape (false, s); };

    presetsButton.onClick = [this] { showShapeBrowser(); };
    snapXButton.onClick = [this] { applySnapAndGrid(); };
    snapYButton.onClick = [this] { applySnapAndGrid(); };
    targetButton.onClick = [this] { cycleTarget(); };
    overlay.onClick = [this] { hideShapeBrowser(); };

    for (auto* grid : { &gridXValue, &gridYValue })
    {
        // Reached for typed and scrolled values as well as drags; applySnapAndGrid() tells them
        // apart by gridTransactionOpen.
        grid->onValueChange = [this] { applySnapAndGrid(); };
        grid->onDragStart = [this]
        {
            finishPendingEdits();
            // The flag keeps refreshFromSequencer() from resetting the values during the drag and
            // stops applySnapAndGrid() from opening a transaction of its own.
            gridTransactionOpen = true;
            manager.getUndoHistory().beginTransaction();
        };
        grid->onDragEnd = [this]
        {
            // finishPendingEdits() may have committed already during the drag; a second commit
            // must not follow when the mouse is released.
            if (! gridTransactionOpen)
                return;

            gridTransactionOpen = false;
            manager.getUndoHistory().commitTransaction();
        };
    }

    for (auto* child : std::initializer_list<juce::Component*> { &leftLane, &rightLane, &presetsButton, &targetButton,
                                                                 &snapXButton, &gridXValue, &snapYButton, &gridYValue })
        addAndMakeVisible (child);

    setLookAndFeel (&look);
    // Fills lanes and controls at once, so the first paint needn't wait for a timer tick.
    refreshFromSequencer();
    startTimer (refreshIntervalMs);
}

QLDrawEditor::~QLDrawEditor()
{
    // Refreshing stops first. The browser is closed and destroyed next, then open transactions are
    // committed while the lanes still exist, and last the look is detached, because it is a member
    // and must not be in use when it is destroyed.
    stopTimer();
    hideShapeBrowser();

    if (host != nullptr)
        host->removeComponentListener (this);

    browser.reset();
    finishPendingEdits();
    setLookAndFeel (nullptr);
}

//==============================================================================
void QLDrawEditor::refreshFromSequencer()
{
    // Called on every tick, so the lanes are laid out again only when the channel count really
    // changed.
    if (const auto nowStereo = sequencer.isStereoSequencerActive(); nowStereo != stereo)
    {
        stereo = nowStereo;
        resized();
    }

    rightLane.setVisible (stereo);

    const auto curves = sequencer.getDrawCurves();
    // A lane in the middle of a drag ignores this and keeps its working copy.
    leftLane.setShape (curves.snapX, curves.snapY, curves.gridX, curves.gridY, curves.left);
    rightLane.setShape (curves.snapX, curves.snapY, curves.gridX, curves.gridY, curves.right);

    const int numSteps = sequencer.getNumSteps();
    // Bounded to the range the lanes accept; the unclamped count is used for the fractions below.
    const auto steps = std::clamp (numSteps, 2, 64);
    leftLane.setVisibleSteps (steps);
    rightLane.setVisibleSteps (steps);

    const auto n = (float) std::max (1, numSteps);
    const auto range = sequencer.getSequenceRange();
    // The end of the range counts as an included step, hence the + 1: steps 4 to 11 of 16 give
    // 4/16 = 0.25 and 12/16 = 0.75. The upper bound is kept at or above the lower one.
    const auto lo = std::min (1.0f, (float) range.getStart() / n);
    const auto hi = std::max (lo, std::min (1.0f, (float) (range.getEnd() + 1) / n));
    leftLane.setHighlightRange (lo, hi);
    rightLane.setHighlightRange (lo, hi);

    // Silent, here and for the grid values, since a notification would reach applySnapAndGrid()
    // and store the polled state as if the user had edited it.
    snapXButton.setToggleState (curves.snapX, juce::dontSendNotification);
    snapYButton.setToggleState (curves.snapY, juce::dontSendNotification);

    // A grid value being dragged keeps what the drag set.
    if (! gridTransactionOpen)
    {
        gridXValue.setValue ((double) curves.gridX, juce::dontSendNotification);
        gridYValue.setValue ((double) curves.gridY, juce::dontSendNotification);
    }

    const auto play = (float) sequencer.getDrawPlayPosition();
    leftLane.setPlayPosition (play);
    rightLane.setPlayPosition (play);
}

// Lanes without an open gesture ignore the call, so this can run at any time; an open one commits
// its transaction through onDragEnd.
void QLDrawEditor::endLaneDrags()
{
    leftLane.endDrag();
    rightLane.endDrag();
}

void QLDrawEditor::finishPendingEdits()
{
    endLaneDrags();

    if (gridTransactionOpen)
    {
        // Cleared before the commit, so the onDragEnd that the value control may still send finds
        // nothing left to do.
        gridTransactionOpen = false;
        manager.getUndoHistory().commitTransaction();
    }
}

void QLDrawEditor::storeLaneShape (bool leftChannel, const QLDraw::Shape& shape)
{
    // The stored curves, not the complexity preview getDrawCurves() shows while a change is pending.
    sequencer.modifyStoredDrawCurves (
        [&] (QLSequencer::DrawCurves& curves)
        {
            // The drawn shape replaces the curve and its source alike, so the two hold the same
            // points after an edit.
            if (leftChannel)
                curves.left = curves.sourceLeft = shape;
            else
                curves.right = curves.sourceRight = shape;
        });
}

// Stores both snap flags and both grid sizes, whichever control changed; the others hold what the
// last refresh gave them. Inside a grid drag it joins that drag's transaction, otherwise it ends
// lane drags and opens one for this single change.
void QLDrawEditor::applySnapAndGrid()
{
    auto& undo = manager.getUndoHistory();
    auto opened = false;

    if (! gridTransactionOpen)
    {
        endLaneDrags();
        // Asked before beginTransaction(), because afterwards the answer would no longer tell who
        // opened it.
        opened = ! undo.isTransactionOpen();
        undo.beginTransaction();
    }

    const auto sx = snapXButton.getToggleState();
    const auto sy = snapYButton.getToggleState();
    const auto gx = (int) gridXValue.getValue();
    const auto gy = (int) gridYValue.getValue();

    sequencer.modifyStoredDrawCurves (
        [&] (QLSequencer::DrawCurves& curves)
        {
            curves.snapX = sx;
            curves.snapY = sy;
            curves.gridX = gx;
            curves.gridY = gy;
        });

    // A transaction that was already open is left for its owner to commit.
    if (opened)
        undo.commitTransaction();

    // Hands the new grid to both lanes now instead of on the next tick.
    refreshFromSequencer();
}

void QLDrawEditor::cycleTarget()
{
    // Relies on the enum's three values being 0 to 2. The choice affects later factory shapes and
    // the browser's current entry, and leaves the curves as they are.
    target = (ShapeTarget) (((int) target + 1) % 3);
    const juce::String text (targetText (target));

    if (targetButton.getButtonText() != text)
        targetButton.setButtonText (text);
}

void QLDrawEditor::setTopInset (float inset)
{
    if (inset == topInset)
        return;

    // The inset enters the row position and the top edge of the lanes, so everything is placed
    // again.
    topInset = inset;
    resized();
}

//==============================================================================
void QLDrawEditor::applyFactoryShape (int index)
{
    if (index < 0 || index >= QLDraw::numFactoryShapes)
        return;

    // A copy, so changing the length leaves the table untouched. Points are fractions of the
    // length, so the shape stretches over the sequence: x = 0.5 is step 8 of 16 or step 16 of 32.
    auto shape = QLDraw::factoryShapes()[(size_t) index].shape;
    shape.length = sequencer.getNumSteps();

    // An unfinished drag becomes its own undo step, and its lane is free again to accept the new
    // shape in the refresh below.
    finishPendingEdits();

    auto& undo = manager.getUndoHistory();
    // Covers the curves and the switch of mode, so a single undo takes back both.
    undo.beginTransaction();

    const auto to = target;
    sequencer.modifyStoredDrawCurves (
        [&] (QLSequencer::DrawCurves& curves)
        {
            // Stated as exclusions, so the stereo target passes both tests and writes both
            // channels.
            if (to != ShapeTarget::right)
                curves.left = curves.sourceLeft = shape;

            if (to != ShapeTarget::left)
                curves.right = curves.sourceRight = shape;
        });

    if (sequencer.getMode() != QLSequencer::Mode::draw)
        sequencer.setSequencerMode (QLSequencer::Mode::draw, false);

    undo.commitTransaction();
    refreshFromSequencer();
}

// Finds the factory shape the targeted channels show now, or -1 outside draw mode or when none
// matches. The stereo target needs both channels to match the same entry; the first match in the
// table wins.
int QLDrawEditor::getCurrentFactoryShapeIndex()
{
    if (sequencer.getMode() != QLSequencer::Mode::draw)
        return -1;

    const auto curves = sequencer.getDrawCurves();
    const auto& table = QLDraw::factoryShapes();

    for (int i = 0; i < QLDraw::numFactoryShapes; ++i)
    {
        const auto& shape = table[(size_t) i].shape;
        const auto matchesLeft = sameCurve (shape, curves.left);
        const auto matchesRight = sameCurve (shape, curves.right);

        if ((target == ShapeTarget::left && matchesLeft) || (target == ShapeTarget::right && matchesRight)
            || (target == ShapeTarget::stereo && matchesLeft && matchesRight))
            return i;
    }

    return -1;
}

//==============================================================================
void QLDrawEditor::showShapeBrowser()
{
    // The button works as a toggle: a press while the browser is open closes it.
    if (browser != nullptr && browser->isVisible())
    {
        hideShapeBrowser();
        return;
    }

    finishPendingEdits();

    // Taken off the old host before the pointer is replaced, or that component would go on
    // reporting to this one.
    if (host != nullptr)
        host->removeComponentListener (this);

    // Parenting to the plugin editor lets the overlay cover the whole window instead of just the
    // draw area. Without one the top-level component takes its place.
    juce::Component* newHost = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (newHost == nullptr)
        newHost = getTopLevelComponent();

    host = newHost;

    // The browser's callbacks hold this pointer instead of a bare this; it turns null when the
    // draw editor is destroyed, and they then do nothing.
    juce::Component::SafePointer<QLDrawEditor> self (this);

    // Replaces a browser left hidden by an earlier close; the old component removes itself from
    // its parent as it is destroyed.
    browser = std::make_unique<QLDrawPresetBrowser> (
        [self] (int index)
        {
            if (self != nullptr)
                self->applyFactoryShape (index);
        },
        [self] { return self != nullptr ? self->getCurrentFactoryShapeIndex() : -1; },
        QLDrawShapePins::getDefaultFile());

    browser->onClose = [self]
    {
        if (self == nullptr)
            return;

        self->overlay.setVisible (false);

        // Returns the focus to where the browser was opened from. A component that isn't showing
        // can't take it, as when closing because the view was hidden.
        if (self->presetsButton.isShowing())
            self->presetsButton.grabKeyboardFocus();
    };

    newHost->addAndMakeVisible (overlay);
    overlay.addAndMakeVisible (*browser);
    newHost->addComponentListener (this);

    layOutBrowser();
    overlay.toFront (false);
    // Raised last and with focus, so it lies above the overlay and keys go to it.
    browser->toFront (true);
}

void QLDrawEditor::hideShapeBrowser()
{
    if (browser == nullptr || ! browser->isVisible())
        return;

    // Hidden before onClose runs, so a nested call finds it invisible and returns. The object
    // stays until the next opening or the destructor.
    browser->setVisible (false);

    if (browser->onClose != nullptr)
        browser->onClose();
}

void QLDrawEditor::layOutBrowser()
{
    if (browser == nullptr || host == nullptr)
        return;

    // The overlay fills the host and the browser is inset on all sides: a host of 1024 by 600
    // leaves 928 by 504. Small hosts give a size of 0, not a negative one.
    overlay.setBounds (0, 0, host->getWidth(), host->getHeight());
    browser->setBounds (browserMargin, browserMargin, std::max (0, overlay.getWidth() - 2 * browserMargin),
                        std::max (0, overlay.getHeight() - 2 * browserMargin));
}

//==============================================================================
void QLDrawEditor::resized()
{
    const auto* pluginEditor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    // Scales with the plugin editor's width up to 1024 and no further: a width of 512 gives 0.5,
    // so the shapes button shrinks from 156 to 78. Until there is a plugin editor above, the scale
    // is 1.
    const auto s =
        pluginEditor != nullptr ? std::min (1.0, (double) std::max (1, pluginEditor->getWidth()) / 1024.0) : 1.0;
    look.scale = (float) s;

    const auto W = getWidth();
    const auto H = getHeight();
    const auto presetW = roundEven (156.0 * s);
    const auto gap = roundEven (48.0 * s);
    const auto toggleW = roundEven (108.0 * s);
    const auto valueW = roundEven (44.0 * s);
    const auto rowH = roundEven (24.0 * s);
    const auto rowGap = roundEven (10.0 * s);
    const auto targetShift = roundEven (10.0 * s);

    // At full scale 156 + 3 * 48 + 3 * 108 + 2 * 44 = 712. A narrower component breaks the
    // controls into two rows. The third toggle width is the target button's.
    const auto oneRowWidth = presetW + 3 * gap + 3 * toggleW + 2 * valueW;
    const auto oneRow = oneRowWidth <= W;
    const auto T = oneRow ? rowH : 2 * rowH + rowGap;
    const auto M = roundEven ((oneRow ? 34.0 : 68.0) * s);
    // Top edge of the lanes: the usual margin, or more if the inset pushes the controls down. At
    // full scale in one row, an inset of 20 gives 20 + 24 - 7 + 10 = 47, more than 34. The 7
    // equals the lanes' plotInset, blank space the controls may reach into.
    const auto Z = std::max (M, (int) std::ceil ((double) topInset + T - 7 + rowGap));
    // Limited to the height, so the lanes below never get a negative one.
    const auto y0 = std::min (H, Z);
    // Centres the controls between topInset above this component and the top of the first plot.
    // With the 47 from above and an inset of 20: (47 + 7 - 20) / 2 - 12 = 5, leaving 25 pixels
    // free on either side.
    const auto rowY = roundEven (((double) Z + 7.0 - (double) topInset) / 2.0 - (double) T / 2.0);

    const auto placeSnapRow = [&] (int x, int y)
    {
        snapXButton.setBounds (x, y, toggleW, rowH);
        gridXValue.setBounds (x + toggleW, y, valueW, rowH);
        x += toggleW + valueW + gap;
        snapYButton.setBounds (x, y, toggleW, rowH);
        gridYValue.setBounds (x + toggleW, y, valueW, rowH);
    };

    if (oneRow)
    {
        auto x = (W - oneRowWidth) / 2;
        presetsButton.setBounds (x, rowY, presetW, rowH);
        x += presetW + gap;
        targetButton.setBounds (x - targetShift, rowY, toggleW, rowH);
        x += toggleW + gap;
        placeSnapRow (x, rowY);
    }
    else
    {
        const auto x = (W - (presetW + gap + toggleW)) / 2;
        presetsButton.setBounds (x, rowY, presetW, rowH);
        targetButton.setBounds (x + presetW + gap - targetShift, rowY, toggleW, rowH);
        // The second row is centred by its own width, so it needn't line up with the first.
        placeSnapRow ((W - (gap + 2 * toggleW + 2 * valueW)) / 2, rowY + rowH + rowGap);
    }

    const auto L = H - y0;

    if (stereo)
    {
        // With an odd height the left lane gets the extra pixel: 301 splits into 151 and 150, with
        // no gap between them.
        const auto lower = L / 2;
        leftLane.setBounds (0, y0, W, L - lower);
        rightLane.setBounds (0, y0 + L - lower, W, lower);
    }
    else
    {
        leftLane.setBounds (0, y0, W, L);
    }

    layOutBrowser();
}

void QLDrawEditor::timerCallback()
{
    // No polling while hidden; the first tick after showing again brings everything up to date.
    if (isShowing())
        refreshFromSequencer();
}

void QLDrawEditor::visibilityChanged()
{
    // Also false when a parent is hidden. Once out of view, open transactions are committed and
    // the browser is closed, since its overlay lives in the host and wouldn't disappear along with
    // this component.
    if (isShowing())
        return;

    finishPendingEdits();
    hideShapeBrowser();
}

void QLDrawEditor::parentHierarchyChanged()
{
    // The overlay may belong to a host this component has just left; the next opening looks up the
    // host again.
    hideShapeBrowser();
}

void QLDrawEditor::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == host.getComponent())
        layOutBrowser();
}

void QLDrawEditor::componentVisibilityChanged (juce::Component& component)
{
    // Hiding the host ends the browser too, so it isn't still open when the window returns.
    if (&component == host.getComponent() && ! component.isShowing())
        hideShapeBrowser();
}
