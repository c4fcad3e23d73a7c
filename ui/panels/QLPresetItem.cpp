/*
 * Lays out and paints one row of the presets list: a name label plus rename, delete and favourite
 * buttons. The row holds no preset logic; its owner sets the public fields, the texts and the
 * button handlers. Since plain fields trigger nothing, the owner must call resized() after
 * changing factory, applyFont() after changing fontHeight, and repaint() after changing selected.
 */
#include "ui/panels/QLPresetItem.h"

#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"

namespace
{
    constexpr float rowImageScale = 0.77272725f;

    // The second drawable has one of two roles: the toggled-on image for rename and favourite, or
    // the pressed image for delete, which has no lasting state.
    std::unique_ptr<QLDrawableButton> makeRowButton (const juce::String& id, const char* normal, const char* second,
                                                     bool secondIsOn, bool toggles)
    {
        auto b = std::make_unique<QLDrawableButton>();
        b->setComponentID (id);
        b->imageMarginPercent = 29;
        b->imageScale = rowImageScale;
        b->setClickingTogglesState (toggles);
        b->setTooltip (getTooltipText (id));
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);

        const auto* off = QLImageCache::getDrawable (normal);
        const auto* other = QLImageCache::getDrawable (second);

        if (secondIsOn)
            b->setImages (off, nullptr, nullptr, nullptr, other);
        else
            b->setImages (off, nullptr, other);

        return b;
    }
} // namespace

QLPresetItem::QLPresetItem()
{
    // Holds because paint() fills the whole row first; without that fill, old pixels would show
    // through.
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setInterceptsMouseClicks (false, true);

    nameLabel = std::make_unique<juce::Label>();
    nameLabel->setJustificationType (juce::Justification::centredLeft);
    // No click opens the editor; it appears when showEditor() is called, which the rename button
    // does.
    nameLabel->setEditable (false, false, false);
    // A long name is cut off rather than squeezed.
    nameLabel->setMinimumHorizontalScale (1.0f);
    nameLabel->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel->setInterceptsMouseClicks (false, false);
    nameLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFE5E5E6));
    addAndMakeVisible (*nameLabel);

    renameButton = makeRowButton ("Rename_Preset", "edit_off", "edit_on", true, true);
    deleteButton = makeRowButton ("Delete_Preset", "trash_off", "trash_on", false, false);
    favoriteButton =
        makeRowButton ("Favorite_Preset", "favoritedefault51422188F99A6", "favoriteon5142218FF7D84", true, true);
    addAndMakeVisible (*renameButton);
    addAndMakeVisible (*deleteButton);
    addAndMakeVisible (*favoriteButton);
    applyFont();
}

QLPresetItem::~QLPresetItem() = default;

// Three buttons and the two 8 px gaps between them fill the row: 100 px gives (100 - 16) / 3 = 28,
// and from 148 px on the cap of 44 applies. Below 14 the division would turn negative.
int QLPresetItem::iconSize (int w) noexcept
{
    return w < 14 ? 0 : juce::jmin ((w - 16) / 3, 44);
}

void QLPresetItem::applyFont()
{
    const auto font = getExtraBoldFont (fontHeight, 0.1f);
    nameLabel->setFont (font);

    // An open editor has its own font, so a resize during a rename has to update it as well.
    if (auto* editor = nameLabel->getCurrentTextEditor())
        editor->applyFontToAllText (font);
}

void QLPresetItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF373743));

    if (selected)
    {
        g.setColour (juce::Colour (0xFF444452));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.14999999f * (float) getHeight());
    }
}

// Rows of 45 px or more put the name above a 44 px button strip: at 82 px the name gets 30 px and
// the strip starts at 38. Lower rows use a single line: at 300 by 44, delete starts at 256, rename
// at 204, favourite at 152, and the name ends at 144. Buttons are placed from the right, so a
// factory row's star moves to the edge.
void QLPresetItem::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = iconSize (w);
    auto area = juce::Rectangle<int> (0, 0, w, h);

    if (h >= 45)
    {
        nameLabel->setBounds (0, 0, w, juce::jmax (0, h - 52));
        area = { 0, h - 44, w, 44 };
    }

    renameButton->imageScale = deleteButton->imageScale = favoriteButton->imageScale = rowImageScale;

    if (! factory)
    {
        // Limited to the space left, so a narrow row shrinks the buttons instead of pushing them
        // past its left edge.
        deleteButton->setBounds (area.removeFromRight (juce::jmin (s, area.getWidth())));
        area.removeFromRight (juce::jmin (8, area.getWidth()));
        renameButton->setBounds (area.removeFromRight (juce::jmin (s, area.getWidth())));
        area.removeFromRight (juce::jmin (8, area.getWidth()));
    }

    favoriteButton->setBounds (area.removeFromRight (juce::jmin (s, area.getWidth())));

    // Comes after the star is placed, because the name ends 8 px before it.
    if (h <= 44)
        nameLabel->setBounds (0, 0, juce::jmax (0, favoriteButton->getX() - 8), h);

    applyFont();
}
