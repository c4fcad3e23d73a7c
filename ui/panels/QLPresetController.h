#pragma once

#include "core/QLManager.h"
#include "presets/QLLibraryManager.h"
#include "ui/foundation/QLDrawableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The preset strip of the header bar: favourite star, previous arrow, the loaded preset's name (opens
    and closes the library), next arrow and Save (opens the library in save mode). It keeps no state:
    clicks call the manager and the library, and the displays follow their callbacks. [message thread] */
class QLPresetController : public juce::Component, public QLManager::Listener, public QLLibraryManager::Listener
{
public:
    /** The name button's look: no background, the name centred in the extra-bold font. */
    class QLPresetButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        /** @internal */
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
        /** @internal */
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    };

    explicit QLPresetController (QLManager& manager);
    ~QLPresetController() override;

    juce::TextButton& getNameButton() noexcept { return *nameButton; }
    QLDrawableButton& getSaveButton() noexcept { return *saveButton; }
    QLDrawableButton& getFavouriteButton() noexcept { return *favouriteButton; }
    QLDrawableButton& getNextButton() noexcept { return *nextButton; }
    QLDrawableButton& getPreviousButton() noexcept { return *previousButton; }

    /** The rounded inner area the buttons sit in, in this component's coordinates. */
    juce::Rectangle<float> getInnerArea() const noexcept;

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void libraryVisibilityChanged (bool shown, bool saveMode) override;
    /** @internal */
    void loadedPresetChanged (const juce::String& name) override;
    /** @internal */
    void presetFavoriteChanged() override;
    /** @internal */
    void extraPanelChanged (QLExtraPanel panel) override;

private:
    void followLibraryFlags();
    void followFavourite();

    QLManager& manager;
    QLLibraryManager* library;
    std::unique_ptr<QLDrawableButton> saveButton, favouriteButton, nextButton, previousButton;
    QLPresetButtonLAF nameLook;
    std::unique_ptr<juce::TextButton> nameButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLPresetController)
};
