#pragma once

#include "ui/foundation/QLDrawableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One row of the presets list: the preset's name and its favourite button and, for user presets, its
    rename and delete buttons. Clicks on the row itself go through to the list box, so selecting and
    double-clicking stay the list's; the buttons take their own. [message thread] */
class QLPresetItem : public juce::Component
{
public:
    QLPresetItem();
    ~QLPresetItem() override;

    /** The button side a row of width w uses: 0 below 14 px, else min((w - 16) / 3, 44). */
    static int iconSize (int w) noexcept;

    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<QLDrawableButton> renameButton, deleteButton, favoriteButton;

    /** Drawn as the selected row. */
    bool selected = false;
    /** A factory preset: no rename or delete button. */
    bool factory = false;
    /** Height of the name font, px. */
    float fontHeight = 17.25f;

    /** Applies the name font to the label and to its open editor. */
    void applyFont();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLPresetItem)
};
