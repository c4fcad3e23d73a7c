/*
 * Draws the chooser for the sequencer's mode and runs the popup in which another mode is picked.
 * The sequencer is only read here: updateFromSequencer pulls its mode into currentMode, from which
 * paint picks the icon, while a pick travels from the popup's onResult to onModeSelected.
 * showPopup makes a new popup as a child of the host and listens to that host, so that placePopup
 * runs again when the host moves or resizes. resized sets arrowSide, which paint needs to place
 * the icon.
 */
#include "ui/sequencer/QLSequencerModeComponent.h"

#include "resources/QLBinaryDataImages.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLImageFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr juce::uint32 iconSourceColour = 0xFF313646;
    constexpr juce::uint32 arrowColour = 0xFFB6C1CF;
    constexpr juce::uint32 modeIconColour = 0xFFFDF9BC;
    constexpr juce::uint32 backgroundColour = 0xFF5C5C6E;

    // Indexed by the numeric value of QLSequencerMode, so the order has to follow the enum.
    constexpr std::array<const char*, 5> iconNames { "SequencerModeFlow_svg", "SequencerModeGated_svg",
                                                     "SequencerModeDraw_svg", "SequencerModeBinary_svg",
                                                     "SequencerModeSnake_svg" };

    // Reference editor size the popup's scale is measured against, pixels.
    constexpr float referenceWidth = 1024.0f;
    constexpr float referenceHeight = 768.0f;
    constexpr float popupScale = 1.15f;
} // namespace

QLSequencerModeComponent::QLSequencerModeComponent (QLSequencer& s)
    : sequencer (s)
{
    menuButton.setName ("Choose sequencer mode");
    menuButton.setButtonStyle (juce::DrawableButton::ImageRaw);
    setComponentID ("Flow_Mode");

    if (auto arrow = createIcon ("SequencerModeMenu_svg", juce::Colour (arrowColour)))
        menuButton.setImages (arrow.get());

    menuButton.setComponentID ("sequencerModeMenu");
    menuButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    menuButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menuButton.onClick = [this] { showPopup(); };
    addAndMakeVisible (menuButton);

    for (size_t i = 0; i < modeIcons.size(); ++i)
        modeIcons[i] = createIcon (iconNames[i], juce::Colour (modeIconColour));

    // Differs from every mode read, so the first update names the chooser.
    currentMode = (QLSequencerMode) -1;
    updateFromSequencer();
}

QLSequencerModeComponent::~QLSequencerModeComponent()
{
    closePopup();
    stopListeningToHost();
    popup.reset();
}

QLSequencerMode QLSequencerModeComponent::readMode (const QLSequencer& s) noexcept
{
    // The flow switch counts only in the steps mode: draw with the switch on still reads as draw.
    // An unlisted mode is treated as steps.
    switch (s.getMode())
    {
        case QLSequencer::Mode::snake: return QLSequencerMode::snake;
        case QLSequencer::Mode::draw: return QLSequencerMode::draw;
        case QLSequencer::Mode::binary: return QLSequencerMode::binary;
        case QLSequencer::Mode::steps:
        default: return s.isFlowMode() ? QLSequencerMode::flow : QLSequencerMode::gated;
    }
}

juce::String QLSequencerModeComponent::getModeName (QLSequencerMode mode)
{
    static const std::array<const char*, 5> names { "Flow", "Gated", "Draw", "Binary", "Snake" };
    const auto index = (int) mode;
    return index >= 0 && index < (int) names.size() ? names[(size_t) index] : "";
}

std::unique_ptr<juce::Drawable> QLSequencerModeComponent::createIcon (const char* resourceName, juce::Colour colour)
{
    int size = 0;
    const auto* data = QLBinaryDataImages::getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return nullptr;

    auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
    if (drawable == nullptr)
        return nullptr;

    if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
        composite->setBoundingBox (composite->getContentArea());

    drawable->replaceColour (juce::Colour (iconSourceColour), colour);
    return drawable;
}

void QLSequencerModeComponent::updateFromSequencer()
{
    const auto mode = readMode (sequencer);
    if (mode != currentMode)
    {
        currentMode = mode;
        repaint();
    }

    const auto name = getModeName (currentMode);
    setName ("Sequencer mode: " + name);
    menuButton.setTooltip ("Choose sequencer mode (" + name + ")");

    if (isPopupShowing())
        for (int row = 0; row < QLSequencerModePopup::numCards; ++row)
        {
            // The cards stand in row order, not enum order, so each is matched by its own mode.
            // With a notification the toggle would count as a click and pick that row.
            auto& card = popup->getCard (row);
            card.setToggleState (card.getMode() == currentMode, juce::dontSendNotification);
        }
}

void QLSequencerModeComponent::closePopup()
{
    if (popup != nullptr)
        popup->close();
}

void QLSequencerModeComponent::stopListeningToHost()
{
    if (auto* h = host.getComponent())
        h->removeComponentListener (this);
    host = nullptr;
}

void QLSequencerModeComponent::showPopup()
{
    if (isPopupShowing())
    {
        closePopup();
        return;
    }

    // Closing the popup leaves the listener in place, so the one from the last opening is removed
    // here before host changes.
    stopListeningToHost();

    juce::Component* newHost = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (newHost == nullptr)
        newHost = getTopLevelComponent();
    host = newHost;

    // This deletes the popup of the last opening. The mode is read from the sequencer, as
    // currentMode is only as fresh as the last update.
    popup = std::make_unique<QLSequencerModePopup> (readMode (sequencer));

    // The popup calls a copy of this callback, which can outlive the chooser; the SafePointer then
    // turns the call into nothing.
    popup->onResult = [safeThis = juce::Component::SafePointer<QLSequencerModeComponent> (this)] (QLSequencerMode m)
    {
        if (safeThis != nullptr && safeThis->onModeSelected)
            safeThis->onModeSelected (m);
    };

    newHost->addAndMakeVisible (*popup);
    newHost->addComponentListener (this);

    placePopup();
    popup->toFront (true);
    // The last argument keeps JUCE from deleting the popup on dismissal, since the unique_ptr owns
    // it. No modal callback is passed, because picks arrive through onResult.
    popup->enterModalState (true, nullptr, false);
}

void QLSequencerModeComponent::placePopup()
{
    auto* h = host.getComponent();
    if (popup == nullptr || h == nullptr)
        return;

    const auto inHost = h->getLocalArea (this, getLocalBounds());
    const auto y = (float) inHost.getY();
    const auto r = (float) inHost.getRight();
    const auto wh = (float) h->getWidth();
    const auto hh = (float) h->getHeight();
    const auto pw = (float) QLSequencerModePopup::popupWidth;
    const auto ph = (float) QLSequencerModePopup::popupHeight;

    // In float: an editor below the reference size still scales the popup down instead of to nothing.
    const auto s = juce::jmin (wh / referenceWidth, hh / referenceHeight);
    if (! (s > 0.0f))
        return;

    // The margin kept free at the host's edges. In a 1024 x 768 host s is 1 and g is 9.2, which
    // leaves an area of 1005.6 x 749.6.
    const auto g = 8.0f * popupScale * s;
    const auto aw = juce::jmax (wh - 2.0f * g, 0.0f);
    const auto ah = juce::jmax (hh - 2.0f * g, 0.0f);
    // The largest scale that fits both ways, capped at 1.15 * s. At 1024 x 768 the width decides:
    // min(0.903, 2.963, 1.15) = 0.903, a box of about 1005.6 x 228.4.
    const auto c = juce::jmin (aw / pw, ah / ph, popupScale * s);
    const auto boxWidth = pw * c;
    const auto boxHeight = ph * c;
    // The box starts near the chooser's right edge and is pushed back inside the margins; when it
    // fills the width, left is g. The inner jmax keeps rounding from putting the upper limit below
    // the lower one, which jlimit does not allow.
    const auto left = juce::jlimit (g, juce::jmax (g, g + (aw - boxWidth)), r - 4.0f * c);
    const auto top = juce::jlimit (g, juce::jmax (g, g + (ah - boxHeight)), y - 12.0f * c);

    // The popup is drawn smaller than its box and centred in it: at 1024 x 768 the scale is 0.903
    // - 0.092 = 0.811, the width about 903.4 and tx 9.2 + 51.1 = 60.3.
    const auto c2 = juce::jmax (c - 100.0f * s / 1090.0f, 0.0f);
    // A zero scale would be a singular transform.
    if (! (c2 > 0.0f))
        return;

    // getWidth is the size before the transform, so placing the popup repeatedly does not compound
    // the scale.
    const auto k2 = pw * c2 / (float) popup->getWidth();
    const auto tx = left + (juce::jmin (aw, boxWidth) - pw * c2) / 2.0f;
    const auto ty = top + (juce::jmin (ah, boxHeight) - ph * c2) / 2.0f;
    popup->setTransform (juce::AffineTransform (k2, 0.0f, tx, 0.0f, k2, ty));
}

void QLSequencerModeComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour (backgroundColour));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.055f * h);

    const auto index = (int) currentMode;
    if (index < 0 || index >= (int) modeIcons.size() || modeIcons[(size_t) index] == nullptr)
        return;

    // On a 100 x 100 chooser m is 27.5 and top starts at 61.25, which centres the icon in the
    // lower half. The arrow ends at about 31.1, so the gap is 28.1 and the icon rises by the full
    // 10 pixels to 51.25.
    const auto m = juce::jmin (w, 1.1f * 0.25f * h);
    auto top = h / 2.0f + (h / 2.0f - m) / 2.0f;
    const auto arrowBottom = (float) menuButton.getY() + ((float) menuButton.getHeight() + arrowSide) / 2.0f;
    // Raised to sit close under the arrow.
    const auto gap = top - arrowBottom - 2.0f;
    if (gap > 0.0f)
        top -= juce::jmin (gap, 10.0f);

    const auto square = juce::Rectangle<float> ((w - m) / 2.0f, top, m, m);
    const auto k = (currentMode == QLSequencerMode::flow || currentMode == QLSequencerMode::draw) ? 1.0f : 0.9f;
    QLImageFit::drawWithin (g, *modeIcons[(size_t) index], square.withSizeKeepingCentre (k * m, k * m), 1.0f);
}

void QLSequencerModeComponent::resized()
{
    const auto h = getHeight();
    menuButton.setBounds (0, 0, getWidth(), juce::jmax (h / 2, 0));

    const auto bw = (float) menuButton.getWidth();
    const auto bh = (float) menuButton.getHeight();
    // The product is about 0.123 of the height, or 12.3 pixels at a height of 100; the button's
    // own sides cap it.
    arrowSide = juce::jmin (bw, bh, (float) h * 0.95f * 0.25f * 0.68f * 0.8f * 0.95f);

    if (auto* image = menuButton.getCurrentImage(); image != nullptr && arrowSide > 0.0f)
    {
        const auto square = juce::Rectangle<float> (bw, bh).withSizeKeepingCentre (arrowSide, arrowSide);
        if (QLImageFit::canFitInto (image->getDrawableBounds()))
            image->setTransformToFit (square, juce::RectanglePlacement::centred);
    }

    // The popup is anchored to the chooser's edges, and listening to the host does not report a
    // resize of the chooser alone.
    placePopup();
}

void QLSequencerModeComponent::parentHierarchyChanged()
{
    // The host was looked up through the old parents and may no longer be above the chooser.
    closePopup();
}

void QLSequencerModeComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    placePopup();
}

void QLSequencerModeComponent::componentVisibilityChanged (juce::Component& component)
{
    // The popup vanishes with its host, so it is closed here to end its modal state as well.
    if (&component == host.getComponent() && ! component.isShowing())
        closePopup();
}
