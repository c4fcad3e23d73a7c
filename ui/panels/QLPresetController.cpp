/*
 * Builds the header's preset strip and keeps its buttons in step with the manager and the library.
 * A click handler asks the model for a change and the toggling buttons then read the result back,
 * because a toggling button has already flipped itself by the time its handler runs. The same
 * follow methods serve the listener callbacks, so a change made elsewhere takes the same path. The
 * constructor fills the displays once before it registers as listener, and the destructor
 * unregisters first. Sizes are fractions of the strip's own bounds, worked out again in resized().
 */
#include "ui/panels/QLPresetController.h"

#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"

namespace
{
    // Fractions of the strip's width and height left free at each side. A strip 600 by 50 has 2.04
    // px free left and right and 13.44 px above and below.
    constexpr float sideInset = 0.0034f;
    constexpr float verticalInset = 0.2688f;

    // Makes an icon button whose tooltip is looked up by the same id that becomes its component
    // ID. The last setImages argument is the drawable for the toggled-on state; over, down and
    // disabled get none.
    std::unique_ptr<QLDrawableButton> makeIconButton (const char* id, juce::Drawable* normal, juce::Drawable* on,
                                                      int margin, bool toggles)
    {
        auto button = std::make_unique<QLDrawableButton>();
        // A toggled button would otherwise fill its background; here the on image alone shows the
        // state.
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
        button->setImages (normal, nullptr, nullptr, nullptr, on);
        button->imageMarginPercent = margin;
        button->setClickingTogglesState (toggles);
        button->setComponentID (id);
        button->setTooltip (getTooltipText (id));
        return button;
    }
} // namespace

// Text height follows the button: 24 px high gives an 8.4 px font. While pressed the text is drawn
// at alpha 0x80, about half opaque, and a name too long for the button ends in an ellipsis.
void QLPresetController::QLPresetButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                                            bool down)
{
    const juce::Colour text (0xffe5e5e6);
    g.setColour (down ? text.withAlpha ((juce::uint8) 0x80) : text);
    g.setFont (getExtraBoldFont (0.35f * (float) button.getHeight(), 0.1f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

QLPresetController::QLPresetController (QLManager& m)
    : manager (m)
    , library (&m.getLibraryManager())
{
    nameButton = std::make_unique<juce::TextButton>();
    nameButton->setLookAndFeel (&nameLook);
    nameButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameButton->setClickingTogglesState (true);
    nameButton->setComponentID ("Preset_List_Button");
    nameButton->setTooltip (getTooltipText ("Preset_List_Button"));
    nameButton->onClick = [this]
    {
        // A hidden library opens for browsing, one open in save mode changes to browsing, and one
        // already browsing closes.
        const auto shown = manager.isLibraryShown();
        manager.setShowLibrary (shown ? manager.isLibrarySaveMode() : true, false);
        // The model may refuse; the button shows what it decided.
        followLibraryFlags();
    };
    addAndMakeVisible (*nameButton);

    auto& images = QLImageCache::getInstance();
    saveButton = makeIconButton ("Save", images.saveDefault.get(), images.saveOn.get(), 30, true);
    saveButton->onClick = [this]
    {
        // Mirror image of the name button: hidden opens in save mode, browsing changes to save
        // mode, and save mode closes.
        const auto shown = manager.isLibraryShown();
        manager.setShowLibrary (shown ? ! manager.isLibrarySaveMode() : true, true);
        followLibraryFlags();
    };
    favouriteButton = makeIconButton ("Favorite_Preset", images.favoritedefault51422188F99A6.get(),
                                      images.favoriteon5142218FF7D84.get(), 30, true);
    favouriteButton->onClick = [this]
    {
        // The click has already flipped the star, so the mark is read back from the library
        // afterwards and the star shows what is stored.
        library->setPresetFavorite (library->getLoadedPreset());
        followFavourite();
    };
    // The arrows don't toggle, so they get the same drawable for both states.
    nextButton = makeIconButton ("Increment_Preset", images.nounback1548677FFFFFF1.get(),
                                 images.nounback1548677FFFFFF1.get(), 36, false);
    nextButton->onClick = [this] { library->loadNextPreset(); };
    previousButton = makeIconButton ("Decrement_Preset", images.nounback1548677FFFFFF.get(),
                                     images.nounback1548677FFFFFF.get(), 36, false);
    previousButton->onClick = [this] { library->loadPreviousPreset(); };

    for (auto* b : { saveButton.get(), favouriteButton.get(), nextButton.get(), previousButton.get() })
        addAndMakeVisible (*b);

    // No callback has arrived yet, so the first state is fetched through the same methods the
    // callbacks use.
    followLibraryFlags();
    loadedPresetChanged (library->getLoadedPreset());

    // Registered last, when the buttons that the callbacks touch exist.
    manager.addListener (this);
    library->addListener (this);
}

QLPresetController::~QLPresetController()
{
    manager.removeListener (this);
    library->removeListener (this);
    // The button lets go of the look before the members are destroyed.
    nameButton->setLookAndFeel (nullptr);
}

juce::Rectangle<float> QLPresetController::getInnerArea() const noexcept
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    return { sideInset * w, verticalInset * h, juce::jmax (0.0f, w - 2.0f * sideInset * w),
             juce::jmax (0.0f, h - 2.0f * verticalInset * h) };
}

void QLPresetController::paint (juce::Graphics& g)
{
    // The corner radius is 16% of the inner height. The fill is clipped to the rounded shape, so
    // the margin around it stays unpainted.
    const auto inner = getInnerArea();
    const auto corner = 0.16f * inner.getHeight();
    juce::Path path;
    path.addRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), corner, corner, true,
                              true, true, true);
    g.reduceClipRegion (path);
    g.fillAll (juce::Colour (0xff474757));
}

// Edges are rounded rather than sizes, so the buttons meet without gaps. At 600 by 50 the inner
// area runs from x 2 to 598 and y 13 to 37, a side button is 63 wide, and the name gets 596 - 4 *
// 63 = 344 px, from x 128 to 472, where the next arrow begins.
void QLPresetController::resized()
{
    const auto inner = getInnerArea();
    const auto left = juce::roundToInt (inner.getX());
    const auto top = juce::roundToInt (inner.getY());
    const auto right = juce::roundToInt (inner.getX() + inner.getWidth());
    const auto bottom = juce::roundToInt (inner.getY() + inner.getHeight());
    const auto hh = bottom - top;
    const auto o = juce::roundToInt (0.105f * (float) getWidth());

    // The arrows' proportions set how far the star and the disk move towards the name.
    if (const auto* arrow = QLImageCache::getInstance().nounback1548677FFFFFF1.get())
    {
        const auto bounds = arrow->getDrawableBounds();
        if (bounds.getHeight() > 0.0f)
        {
            // The offset shrinks from 25 percent as the arrow gets wider relative to its button.
            // With hh 24, o 63 and an arrow half as wide as high, 25 * (1 - 0.053) rounds to 24.
            // The star takes it as positive, rightwards, and the disk as negative; jmax avoids a
            // division by zero in a strip too narrow for o to reach 1.
            const auto k = juce::roundToInt (
                25.0f
                * (1.0f - 0.28f * (float) hh * (bounds.getWidth() / bounds.getHeight()) / (float) juce::jmax (o, 1)));
            favouriteButton->imageOffsetXPercent = k;
            saveButton->imageOffsetXPercent = -k;
        }
    }

    auto remaining = right - left;
    // Hands out one button width from what is left, clamped so that it never goes negative. The
    // calls must keep their order, as the name button takes what remains after the four.
    const auto take = [&remaining, o]
    {
        const auto w = juce::jmax (0, juce::jmin (remaining, o));
        remaining -= w;
        return w;
    };

    const auto f = take();
    favouriteButton->setBounds (left, top, f, hh);
    const auto sv = take();
    saveButton->setBounds (right - sv, top, sv, hh);
    const auto p = take();
    previousButton->setBounds (left + f, top, p, hh);
    const auto n = take();
    nextButton->setBounds (right - sv - n, top, n, hh);
    nameButton->setBounds (left + f + p, top, juce::jmax (0, remaining), hh);
}

void QLPresetController::libraryVisibilityChanged (bool shown, bool saveMode)
{
    // At most one of the two buttons is lit. The states are set without notification, since a
    // notified change would run the click handlers and ask the manager for another change.
    nameButton->setToggleState (shown && ! saveMode, juce::dontSendNotification);
    saveButton->setToggleState (shown && saveMode, juce::dontSendNotification);
}

void QLPresetController::followLibraryFlags()
{
    const auto shown = manager.isLibraryShown();
    // The save flag counts only while the library is shown; a closed library lights neither
    // button.
    libraryVisibilityChanged (shown, shown && manager.isLibrarySaveMode());
}

void QLPresetController::followFavourite()
{
    favouriteButton->setToggleState (library->isPresetFavorite (library->getLoadedPreset()),
                                     juce::dontSendNotification);
}

void QLPresetController::loadedPresetChanged (const juce::String& name)
{
    // An empty name means nothing is loaded and shows a placeholder instead of a blank button.
    const auto text = name.isEmpty() ? juce::String ("No Preset Loaded") : name;
    if (nameButton->getButtonText() != text)
        nameButton->setButtonText (text);

    // The star belongs to the loaded preset, so a new name needs its mark read too.
    followFavourite();
}

void QLPresetController::presetFavoriteChanged()
{
    followFavourite();
}

void QLPresetController::extraPanelChanged (QLExtraPanel)
{
    // Whichever panel changed, the library's flags are read afresh, so the argument isn't needed.
    followLibraryFlags();
}
