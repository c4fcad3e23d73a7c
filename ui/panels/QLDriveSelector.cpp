/*
 * Builds recoloured algorithm icons from embedded images and runs the picker's opening and
 * closing. An algorithm number leads through a table to a file name, and from there through the
 * embedded resource list to a drawable. The panel opens through showForSlot and reports Escape
 * through onClose. It does not hide itself, so that is left to whoever sets the callback.
 */
#include "ui/panels/QLDriveSelector.h"

#include "resources/QLBinaryDataImages.h"
#include "ui/panels/QLPanelDrawing.h"

#include <cstring>

namespace
{
    struct AlgorithmIcon
    {
        const char* fileName;
        juce::uint32 inkColour;
    };

    /** By algorithm: the embedded file of its icon and the ink that is recoloured. */
    constexpr AlgorithmIcon algorithmIcons[] = { { "VT2-Density_9ccdff.svg", 0xff010101 },
                                                 { "VT2-Drive_ffb1b1.svg", 0xff010101 },
                                                 { "VT2-Crush_ffd9b1.svg", 0xff010101 },
                                                 { "VT2-Comb_9cffdd.svg", 0xff070808 },
                                                 { "LoFi.svg", 0xff010101 },
                                                 { "EffectNone.svg", 0xff313646 } };
} // namespace

std::unique_ptr<juce::Drawable> QLDriveSelector::createAlgorithmIcon (int algorithm, juce::Colour colour)
{
    if (algorithm < 0 || algorithm >= (int) std::size (algorithmIcons))
        return {};

    const auto& icon = algorithmIcons[algorithm];

    // Searches by original file name, case-sensitively; a name that is not in the list falls
    // through to the null return below.
    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
    {
        if (std::strcmp (QLBinaryDataImages::originalFilenames[i], icon.fileName) != 0)
            continue;

        auto drawable = juce::Drawable::createFromImageData (QLBinaryDataImages::resourceData[i],
                                                             (size_t) QLBinaryDataImages::resourceSizes[i]);
        if (drawable == nullptr)
            return {};

        // Fits the box to the shapes, since an SVG's page area can be larger and its empty margin
        // would count when the icon is scaled.
        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
            composite->resetContentAreaAndBoundingBoxToFitChildren();

        // Replaces exact matches of the ink, so the table value must equal the colour in the file.
        drawable->replaceColour (juce::Colour (icon.inkColour), colour);
        return drawable;
    }

    return {};
}

QLDriveSelector::QLDriveSelector (QLManager&)
{
    setWantsKeyboardFocus (true);
}

QLDriveSelector::~QLDriveSelector() = default;

void QLDriveSelector::showForSlot (int slot)
{
    shownForLaterSlot = slot > 0;
    // Visible first, because a component that is not showing cannot take the keyboard focus.
    setVisible (true);
    grabKeyboardFocus();
    repaint();
}

void QLDriveSelector::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat(), QLColours::menuBackground);
}

bool QLDriveSelector::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (onClose)
        onClose();
    return true;
}
