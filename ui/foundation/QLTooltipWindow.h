#pragma once

#include "ui/foundation/QLMidiPopupLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The process-wide tooltip window, shared by every open editor: it shows the tooltip of the control
    under the mouse after a rest of 700 ms while active, on the dark rounded popup panel with centred,
    word-wrapped text. [message thread, except getSharedWindow] */
class QLTooltipWindow : public juce::TooltipWindow
{
public:
    /** The tooltip look: the popup panel with its shadow, and the text laid out by createTooltipLayout. */
    class QLTooltipLAF : public juce::LookAndFeel_V4
    {
    public:
        static constexpr int maxWidth = 354;
        static constexpr int horizontalInset = 57; ///< in total; the text starts 28.5 from the left
        static constexpr int verticalInset = 46;   ///< in total; the text starts 23 from the top
        static constexpr int gapRight = 22;
        static constexpr int gapAbove = 11;

        QLTooltipLAF() = default;

        /** The box beside the pointer (right of it and above it where it fits) inside parentArea. */
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

        /** The painter of the panel; its shadow image is kept per size. */
        QLMidiPopupLAF& getPanelLook() noexcept { return panelLook; }

    private:
        QLMidiPopupLAF panelLook;
    };

    static constexpr int delayMs = 700;

    /** The window on the desktop, with no parent, active. */
    QLTooltipWindow();
    ~QLTooltipWindow() override;

    /** The shared window: the live one if any editor still holds it, else a new one. Holders keep it
        alive; the last to let go destroys it. [message thread; the slot is guarded by a spin lock] */
    static std::shared_ptr<QLTooltipWindow> getSharedWindow();

    /** Tips show only while active; switching off hides a tip that is showing. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** The tip of c, or empty while inactive, in the background, with a mouse button down, for a
        component that is no tooltip client, or for one blocked by a modal component. */
    juce::String getTipFor (juce::Component& c) override;

    /** Adds the window without the native drop shadow: the look draws its own. */
    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;

    QLTooltipLAF& getTooltipLook() noexcept { return look; }

private:
    bool active = true;
    QLTooltipLAF look;

    JUCE_DECLARE_NON_COPYABLE (QLTooltipWindow)
};

/** The tooltip text laid out for a maximum width (at least 1): the regular font at 16.5 with kerning
    0.1 in 0xffe5e5e6, centred, wrapped at words, line spacing 5.5. [message thread] */
juce::TextLayout createTooltipLayout (const juce::String& text, float width);
