#pragma once

#include "ui/foundation/QLMidiPopupLAF.h"
#include "ui/foundation/QLMultiStateButton.h"
#include "ui/foundation/QLSliderBox.h"
#include "ui/sequencer/QLFilterResponse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLManager;

/** The filter section of the sequencer panel: the filter-type selector with the range button "R" above
    it, the POSITION, DEPTH, RES, smooth and dry/wet boxes and the response display. The range button
    opens a popup over the host window (the nearest editor ancestor, else the topmost one) holding the
    MIN and MAX boxes. The panel sets the values, installs the value callbacks and listens to the type
    selector; the section itself only handles the popup and the MIN/MAX drags' undo steps.
    [message thread] */
class QLFilterComponent : public juce::Component, public juce::ComponentListener
{
public:
    /** The "R" button that opens and closes the range popup. */
    class RangeButton : public juce::Button
    {
    public:
        RangeButton();
        /** @internal */
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The transparent layer over the host while the popup is open; a click on it closes the popup. */
    class RangeOverlay : public juce::Component
    {
    public:
        RangeOverlay();
        std::function<void()> onClick;
        /** @internal */
        void mouseDown (const juce::MouseEvent& e) override;
    };

    /** The popup panel holding MIN and MAX; Escape dismisses it. */
    class RangePopup : public juce::Component
    {
    public:
        RangePopup (QLSliderBox& minBox, QLSliderBox& maxBox);
        std::function<void()> onDismiss;
        /** @internal */
        bool hitTest (int x, int y) override;
        /** @internal */
        void paint (juce::Graphics& g) override;
        /** @internal */
        bool keyPressed (const juce::KeyPress& key) override;
        /** @internal */
        void resized() override;

    private:
        QLSliderBox* minBox;
        QLSliderBox* maxBox;
        QLMidiPopupLAF look;
    };

    /** Builds the section; the manager (may be null) takes the MIN and MAX drags' undo steps. */
    explicit QLFilterComponent (QLManager* manager);
    ~QLFilterComponent() override;

    /** Filter type: state 0 low pass, 1 band pass, 2 high pass. */
    std::unique_ptr<QLMultiStateButton> typeSelector;
    /** MIN and MAX, children of the range popup. */
    std::unique_ptr<QLSliderBox> minBox, maxBox;
    std::unique_ptr<QLSliderBox> positionBox, depthBox, resonanceBox, smoothBox, dryWetBox;
    /** POSITION, DEPTH, RES, smooth and dry/wet: the boxes whose value font the panel sets. */
    std::vector<QLSliderBox*> boxes;
    QLFilterResponse response;

    /** Pushes the settings shown into the response display and rebuilds it when any changed. A rate of 0
        or below keeps the display's rate; one not above 40 Hz, or not finite, gives 44100. */
    void refreshResponse (double sampleRate);

    /** Ends open MIN/MAX drags (committing their undo step) and hides the popup. */
    void closeRangePopup();

    /** Places the overlay over the host and the popup beside the range button; only while open. */
    void layoutRangePopup();

    /** Whether the range popup is open. */
    bool isRangePopupOpen() const noexcept { return rangeOverlay.isVisible(); }

    RangeButton& getRangeButton() noexcept { return rangeButton; }
    RangeOverlay& getRangeOverlay() noexcept { return rangeOverlay; }
    RangePopup& getRangePopup() noexcept { return *rangePopup; }

    /** The range (lo, hi) after MIN is set to minHz: 20 below 20, at most hi; a non-finite value leaves it. */
    static std::pair<float, float> rangeForMin (float lo, float hi, double minHz) noexcept;
    /** The range (lo, hi) after MAX is set to maxHz: lo below lo, at most 20001; a non-finite value leaves it. */
    static std::pair<float, float> rangeForMax (float lo, float hi, double maxHz) noexcept;
    /** The range (lo, hi) with its width on the log scale set to depth percent (0..100), keeping its centre
        where the width fits around it; a non-finite depth or the current width leaves it. */
    static std::pair<float, float> rangeForDepth (float lo, float hi, double depthPercent) noexcept;

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    /** @internal */
    void componentVisibilityChanged (juce::Component& component) override;

private:
    void openRangePopup();
    void stopListeningToHost();

    bool rangeDragOpen[2] = { false, false };
    RangeButton rangeButton;
    RangeOverlay rangeOverlay;
    std::unique_ptr<RangePopup> rangePopup;
    juce::WeakReference<juce::Component> popupHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLFilterComponent)
};
