#pragma once

#include "ui/foundation/QLFontSizeSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QLManager;

/** The settings panel with the font-size selector. [message thread] */
class QLSettingsPanel : public juce::Component
{
public:
    explicit QLSettingsPanel (QLManager& manager);
    ~QLSettingsPanel() override;

    /** Standalone only: rebuilds the audio-device list. */
    void refreshAudioDeviceList();

    QLFontSizeSelector& getFontSizeSelector() noexcept { return fontSizeSelector; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    QLFontSizeSelector fontSizeSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSettingsPanel)
};
