/*
 * Builds the header's buttons, wires them to the manager, sequencer and undo history, and lays
 * them out in fractions of the panel's width. A click changes the model, and the model's listener
 * calls set the toggle states. Those updates are silent, so a display change does not come back as
 * another click. The panel registers with both the sequencer and the manager while it is built and
 * leaves both when destroyed.
 */
#include "ui/panels/QLHeaderPanel.h"

#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/panels/QLPresetController.h"
#include "ui/panels/QLTransportComponent.h"

namespace
{
    // Null in gives null out, so a missing image can be passed along without a check at the call.
    std::unique_ptr<juce::Drawable> copyOf (const juce::Drawable* image)
    {
        return image != nullptr ? image->createCopy() : nullptr;
    }

    /** A copy whose content area is its bounding box, so it fits its button by what it shows. */
    std::unique_ptr<juce::Drawable> contentCopyOf (const juce::Drawable* image)
    {
        auto copy = copyOf (image);
        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (copy.get()))
            composite->resetBoundingBoxToContentArea();
        return copy;
    }

    // The pressed look: the icon's exact grey 0xffb6c1cf becomes white, and parts in other colours
    // stay as they are. Working on a copy keeps the source image unchanged.
    std::unique_ptr<juce::Drawable> pressedCopyOf (const juce::Drawable* image)
    {
        auto copy = copyOf (image);
        if (copy != nullptr)
            copy->replaceColour (juce::Colour (0xffb6c1cf), juce::Colour (0xffffffff));
        return copy;
    }
} // namespace

QLHeaderPanel::QLHeaderPanel (QLManager& m)
    : manager (m)
{
    setInterceptsMouseClicks (false, true);
    auto& sequencer = manager.getSequencer();
    sequencer.addListener (this);

    bypassButton.setComponentID ("Bypass");
    bypassButton.setTooltip (getTooltipText ("Bypass"));
    bypassButton.setColour (juce::DrawableButton::textColourId, juce::Colour (0xffb7c0ce));
    bypassButton.setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xffffb1b1));
    // Takes the sequencer's current state silently, as bypassChanged reports later changes.
    bypassButton.setToggleState (sequencer.isBypassed(), juce::dontSendNotification);
    bypassButton.onClick = [this]
    {
        // The change is made between begin and commit, so it belongs to a single undo transaction.
        auto& undo = manager.getUndoHistory();
        undo.beginTransaction();
        manager.getSequencer().setBypass (bypassButton.getToggleState(), false);
        undo.commitTransaction();
    };
    addAndMakeVisible (bypassButton);

    auto& images = QLImageCache::getInstance();
    // A local copy is enough here, because juce::DrawableButton keeps its own copies of the images
    // it is given.
    const auto logoImage = contentCopyOf (QLImageCache::getDrawable ("veltrace_logo"));
    logoButton.setImages (logoImage.get());
    logoButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    logoButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    logoButton.setButtonStyle (juce::DrawableButton::ImageFitted);
    logoButton.setEdgeIndent (0);
    logoButton.setComponentID ("Info");
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.setClickingTogglesState (true);
    // The toggle state has already flipped when this runs, so a second click on the lit logo sends
    // 0 and closes the panel.
    logoButton.onClick = [this] { manager.setExtraPanel (logoButton.getToggleState() ? 1 : 0); };
    addAndMakeVisible (logoButton);

    // The id serves as both component ID and tooltip key, so changing it also changes the tooltip
    // looked up. The caller must keep the returned button, since adding it as a child does not
    // transfer ownership.
    const auto makeButton = [this] (const char* id, bool toggles)
    {
        auto button = std::make_unique<QLDrawableButton>();
        button->setComponentID (id);
        button->setTooltip (getTooltipText (id));
        button->setClickingTogglesState (toggles);
        addAndMakeVisible (*button);
        return button;
    };

    const auto undoDownImage = pressedCopyOf (images.undodefault.get());
    const auto redoDownImage = pressedCopyOf (images.redodef.get());
    settingsButton = makeButton ("Settings", true);
    settingsButton->setImages (images.geardef.get(), nullptr, nullptr, nullptr, images.gearon.get());
    undoButton = makeButton ("Undo", false);
    undoButton->setImages (images.undodefault.get(), nullptr, undoDownImage.get());
    redoButton = makeButton ("Redo", false);
    redoButton->setImages (images.redodef.get(), nullptr, redoDownImage.get());

    settingsButton->imageMarginPercent = 36;
    settingsButton->onClick = [this] { manager.setExtraPanel (settingsButton->getToggleState() ? 2 : 0); };
    undoButton->imageMarginPercent = 41;
    undoButton->onClick = [this] { manager.getUndoHistory().undo(); };
    redoButton->imageMarginPercent = 41;
    redoButton->onClick = [this] { manager.getUndoHistory().redo(); };

    presetController = std::make_unique<QLPresetController> (manager);
    addAndMakeVisible (*presetController);

    transport = std::make_unique<QLTransportComponent> (manager);
    addAndMakeVisible (*transport);

    // Shows the current panel by hand, as the listener added next hears of later changes. It needs
    // settingsButton to exist already.
    extraPanelChanged (manager.getExtraPanel());
    manager.addListener (this);
}

QLHeaderPanel::~QLHeaderPanel()
{
    // Leaves both lists before the buttons are destroyed, since the callbacks use them.
    manager.getSequencer().removeListener (this);
    manager.removeListener (this);
}

void QLHeaderPanel::resized()
{
    // At a width of 2000, Settings is at 1914 and 60 wide, Bypass at 1734 and 170 wide, and the
    // preset controller is centred at 655 and 690 wide. Undo follows at 1365, Redo at 1425, and
    // the transport covers 405 to 645. The order matters: Bypass is placed from Settings, and
    // Undo, Redo and the transport from the preset controller.
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = (float) w;
    const auto s = juce::roundToInt (juce::jmax (0.0f, 0.03f * fw));
    const auto hh = juce::jmax (0, h);

    settingsButton->setBounds (juce::roundToInt (0.957f * fw), 0, s, hh);

    const auto g = juce::jmax (0.0f, 0.085f * fw);
    bypassButton.setBounds (juce::roundToInt ((float) settingsButton->getX() - 0.005f * fw - g), 0,
                            juce::roundToInt (g), hh);

    const auto pw = juce::roundToInt (0.345f * fw);
    presetController->setBounds (juce::roundToInt ((float) (w - pw) / 2.0f), 0, pw, h);

    undoButton->setBounds (presetController->getRight() + juce::roundToInt (0.01f * fw), 0, s, hh);
    redoButton->setBounds (undoButton->getRight(), 0, s, hh);

    transport->setBounds (presetController->getX() - juce::roundToInt (0.125f * fw), 0, juce::roundToInt (0.12f * fw),
                          h);

    // The logo takes 0.8 of the middle 46.24 % of the height: at 100 high it is 37 high, with 31
    // as both its left and top margin.
    const auto ch = (float) presetController->getHeight();
    const auto lh = juce::roundToInt (0.8f * juce::jmax (0.0f, ch - 2.0f * 0.2688f * ch));
    auto lw = 0;
    if (const auto* image = logoButton.getNormalImage())
    {
        // The width follows the image's proportions: 300 by 100 at a height of 37 gives 111. With
        // no image or a flat one the width stays 0, which also avoids dividing by zero.
        const auto bounds = image->getDrawableBounds();
        if (bounds.getHeight() > 0.0f)
            lw = juce::roundToInt ((float) lh * bounds.getWidth() / bounds.getHeight());
    }
    const auto margin = (h - lh) / 2;
    logoButton.setBounds (margin, margin, lw, lh);

    // The preset controller and transport were added later and would otherwise lie above these
    // two. False leaves the window's activation alone.
    undoButton->toFront (false);
    redoButton->toFront (false);
}

void QLHeaderPanel::extraPanelChanged (QLExtraPanel panel)
{
    // Both buttons are set from the one value, so opening either panel switches the other button
    // off, and 0 clears both.
    settingsButton->setToggleState (panel == 2, juce::dontSendNotification);
    logoButton.setToggleState (panel == 1, juce::dontSendNotification);
}

void QLHeaderPanel::bypassChanged (bool bypass)
{
    // Silent, because a click notification would run onClick and open another undo transaction for
    // a change already made.
    bypassButton.setToggleState (bypass, juce::dontSendNotification);
}
