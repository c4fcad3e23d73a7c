#pragma once

#include "ui/foundation/QLTextButton.h"
#include "ui/foundation/QLveltraceButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The font-size choice of the settings panel: three radio buttons "DEFAULT", "+10%" and "+20%"
    (an extra font height of 0, 10 and 20 percent). A click stores and saves the setting and makes
    the whole window lay itself out and repaint, children first, so every component asks for its
    fonts again. [message thread] */
class QLFontSizeSelector : public juce::Component
{
public:
    /** Radio group of the three buttons. */
    static constexpr int radioGroup = 276;

    QLFontSizeSelector();
    ~QLFontSizeSelector() override;

    /** The look of the three buttons. */
    QLveltraceButtonLAF look { 13.0f, 12.0f, 38.5f };

    /** The buttons, left to right; button i stands for an extra font height of 10 * i. */
    std::array<std::unique_ptr<QLTextButton>, 3> buttons;

    /** Lays out and repaints the tree of the top-level component above this one: each child's
        subtree first, then the child, the top-level component last. */
    void relayoutWindow();

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;

private:
    void chooseSize (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLFontSizeSelector)
};
