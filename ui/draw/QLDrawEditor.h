#pragma once

#include "ui/draw/QLDrawCanvas.h"
#include "ui/draw/QLDrawGridValue.h"
#include "ui/draw/QLDrawLook.h"
#include "ui/draw/QLDrawPresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QLManager;
class QLSequencer;

/** The draw-mode view of the sequencer panel: a toolbar (SHAPE PRESETS, the shape target, X SNAP and Y SNAP
    with their grid values) above one drawing lane per channel. It mirrors the sequencer's draw curves into
    the lanes every 33 ms, writes each lane gesture back as one undo step, keeps the snap and grid settings
    in the sequencer and opens the shape browser over the whole plug-in window. [message thread] */
class QLDrawEditor : public juce::Component, private juce::Timer, private juce::ComponentListener
{
public:
    /** Where a chosen built-in shape goes. */
    enum class ShapeTarget : int
    {
        stereo = 0,
        left = 1,
        right = 2
    };

    /** Transparent catcher over the whole window behind the browser: a click on it closes the browser. */
    class BrowserOverlay : public juce::Component
    {
    public:
        BrowserOverlay();

        std::function<void()> onClick;

        void mouseDown (const juce::MouseEvent&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserOverlay)
    };

    /** Refresh period of the lanes from the sequencer, in milliseconds. */
    static constexpr int refreshIntervalMs = 33;
    static constexpr juce::uint32 laneArgb = 0xFFFDF9BC;

    explicit QLDrawEditor (QLManager& manager);
    ~QLDrawEditor() override;

    /** Copies the sequencer's stereo flag, curves, steps, range, snap and grid settings (the grid values only
        outside a grid drag) and draw play position into the view. */
    void refreshFromSequencer();

    /** Ends any lane gesture and an open grid drag, committing their undo steps. */
    void finishPendingEdits();

    /** Hides the browser when it is showing and fires its onClose. */
    void hideShapeBrowser();

    /** Toggles the shape browser, built anew over the nearest plug-in editor (or the top-level window). */
    void showShapeBrowser();

    /** Writes the toolbar's snap flags and grid values into the sequencer: its own undo step unless a grid
        drag (or another edit) holds one open. */
    void applySnapAndGrid();

    /** Vertical inset of the toolbar from the panel's layout, in pixels. */
    void setTopInset (float inset);

    /** Copies built-in shape index (0..99; others do nothing) with the sequence's length into the target
        curves and switches the sequencer to draw mode, one undo step. */
    void applyFactoryShape (int index);

    /** The first built-in shape the target curve equals (stereo: both curves), -1 for none or outside draw
        mode. Lengths are not compared. */
    int getCurrentFactoryShapeIndex();

    ShapeTarget getTarget() const noexcept { return target; }

    /** The shape browser, null until first opened. */
    QLDrawPresetBrowser* getShapeBrowser() const noexcept { return browser.get(); }

    /** The UI scale of the last layout: min(1, plug-in editor width / 1024). */
    float getScale() const noexcept { return look.scale; }

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void resized() override;

private:
    void timerCallback() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;

    void endLaneDrags();
    void layOutBrowser();
    void storeLaneShape (bool leftChannel, const QLDraw::Shape& shape);
    void cycleTarget();

    QLManager& manager;
    QLSequencer& sequencer;
    QLDrawLook look;
    QLDrawCanvas leftLane { juce::Colour (laneArgb) }, rightLane { juce::Colour (laneArgb) };
    juce::TextButton presetsButton { "SHAPE PRESETS" };
    juce::ToggleButton snapXButton { "X SNAP" }, snapYButton { "Y SNAP" };
    QLDrawGridValue gridXValue, gridYValue;
    juce::TextButton targetButton { "STEREO" };
    ShapeTarget target = ShapeTarget::stereo;
    juce::Component::SafePointer<juce::Component> host;
    BrowserOverlay overlay;
    std::unique_ptr<QLDrawPresetBrowser> browser;
    bool stereo = false;
    bool gridTransactionOpen = false;
    float topInset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawEditor)
};
