#include "ui/panels/QLDriveSelector.h"

#include "core/QLManager.h"
#include "dsp/QLDriveProcessor.h"
#include "resources/QLBinaryDataImages.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLFonts.h"

#include <cstring>

namespace
{
    struct CardInfo
    {
        int algorithm;
        const char* name;
        juce::uint32 colour;
        const char* iconFile;
        juce::uint32 iconColour;
        const char* description;
    };

    // In display order: row 1 positions 0..2, row 2 positions 3..5.
    constexpr CardInfo cardInfos[6] = {
        { 5, "None", 0xFFE5E5E6, "EffectNone.svg", 0xFF313646, "Remove this\neffect from\nthe slot." },
        { 0, "Density", 0xFFB0D7FF, "VT2-Density_9ccdff.svg", 0xFF010101,
          "Layered saturation\nfor dense, rounded\nharmonics." },
        { 1, "Drive", 0xFFFFB1B1, "VT2-Drive_ffb1b1.svg", 0xFF010101, "Overdrive\nfor added grit\nand character." },
        { 2, "Crush", 0xFFFFD9B1, "VT2-Crush_ffd9b1.svg", 0xFF010101,
          "Digital bit crushing\nfor grainy, broken\ntextures." },
        { 3, "Comb", 0xFF9CFFDD, "VT2-Comb_9cffdd.svg", 0xFF070808,
          "Tuned echoes\nfor resonant tones\nand metallic colour." },
        { 4, "Lo-Fi", 0xFFE0B7FF, "LoFi.svg", 0xFF010101,
          "Reduced sample rate\nfor digital grit\nand softened edges." },
    };

    int positionOf (int algorithm)
    {
        for (int i = 0; i < 6; ++i)
            if (cardInfos[i].algorithm == algorithm)
                return i;

        return 0;
    }

    const CardInfo* infoFor (int algorithm)
    {
        for (const auto& info : cardInfos)
            if (info.algorithm == algorithm)
                return &info;

        return nullptr;
    }
} // namespace

//==============================================================================
std::unique_ptr<juce::Drawable> QLDriveSelector::createAlgorithmIcon (int algorithm, juce::Colour colour)
{
    const auto* info = infoFor (algorithm);

    if (info == nullptr)
        return {};

    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
    {
        const auto* file = QLBinaryDataImages::originalFilenames[i];

        if (file == nullptr || std::strcmp (file, info->iconFile) != 0)
            continue;

        auto drawable = juce::Drawable::createFromImageData (QLBinaryDataImages::resourceData[i],
                                                             (size_t) QLBinaryDataImages::resourceSizes[i]);

        if (drawable == nullptr)
            return {};

        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
            composite->resetContentAreaAndBoundingBoxToFitChildren();

        drawable->replaceColour (juce::Colour (info->iconColour), colour);
        return drawable;
    }

    return {};
}

//==============================================================================
QLDriveSelector::Card::Card (int algo, const juce::String& name, const juce::String& descriptionText, juce::Colour c)
    : juce::Button (name)
    , algorithm (algo)
    , colour (c)
    , description (descriptionText)
{
    setButtonText (name);
}

void QLDriveSelector::Card::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && onDoubleClick)
        onDoubleClick();
}

bool QLDriveSelector::Card::keyPressed (const juce::KeyPress& key)
{
    if (auto* picker = findParentComponentOfClass<QLDriveSelector>())
        if (picker->keyPressed (key))
            return true;

    if (key == juce::KeyPress::returnKey && isEnabled())
    {
        triggerClick();
        return true;
    }

    return false;
}

void QLDriveSelector::Card::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto k = juce::jmin (h / 210.0f, w / 312.0f);
    const auto lit = getToggleState() || highlighted || down || hasKeyboardFocus (true);

    g.setColour (juce::Colour (lit ? 0xFF505064 : 0xFF474757));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 9.0f * k);

    g.addTransform (juce::AffineTransform::scale (k).translated ((w - 312.0f * k) / 2.0f, (h - 210.0f * k) / 2.0f));

    if (icon != nullptr)
    {
        const auto side = algorithm == (int) QLDriveAlgorithm::none ? 16.199999f : 50.399998f;
        icon->drawWithin (g, juce::Rectangle<float> (side, side).withCentre ({ 156.0f, 54.6f }),
                          juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (colour);
    g.setFont (getAvantGardeBoldFont (17.7408f));
    g.drawFittedText (getButtonText(), { 10, 92, 292, 29 }, juce::Justification::centred, 1, 1.0f);

    g.setColour (juce::Colour (0xFFE5E5E6));
    g.setFont (getRegularFont (12.188159f));
    g.drawFittedText (description, { 3, 121, 306, 67 }, juce::Justification::centred, 3, 1.0f);
}

//==============================================================================
QLDriveSelector::QLDriveSelector (QLManager& m)
    : manager (m)
{
    setName ("Choose effect");
    setComponentID ("driveAlgorithmSelector");
    setWantsKeyboardFocus (true);

    viewport.setComponentID ("driveSelectorViewport");
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (8);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::nonHover);
    addAndMakeVisible (viewport);

    for (int position = 0; position < 6; ++position)
    {
        const auto& info = cardInfos[position];
        auto card = std::make_unique<Card> (info.algorithm, info.name, info.description, juce::Colour (info.colour));
        card->icon = createAlgorithmIcon (info.algorithm, card->colour);
        card->setComponentID (juce::String ("driveAlgorithm") + info.name);
        card->setWantsKeyboardFocus (true);
        card->setExplicitFocusOrder (position + 1);
        card->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        card->setClickingTogglesState (false);
        card->onClick = [this, position]
        {
            if (! isDragScrolling())
                selectCard (position);
        };
        card->onDoubleClick = [this, position]
        {
            if (isDragScrolling())
                return;

            selectCard (position);

            if (cardInfos[position].algorithm != (int) QLDriveAlgorithm::none && onClose)
                onClose();
        };
        content.addAndMakeVisible (*card);
        cards[(size_t) position] = std::move (card);
    }
}

QLDriveSelector::~QLDriveSelector()
{
    stopTimer();
}

int QLDriveSelector::currentAlgorithm() const
{
    if (secondSlot)
        return (int) QLDriveAlgorithm::none;

    auto& sequencer = manager.getSequencer();

    if (! sequencer.isEffectLoaded (0))
        return (int) QLDriveAlgorithm::none;

    // The model keeps its own range; anything else reads as the first algorithm.
    const auto algorithm = sequencer.getDriveAlgorithm();
    return juce::isPositiveAndBelow (algorithm, 6) ? algorithm : 0;
}

void QLDriveSelector::updateToggles (int algorithm)
{
    for (auto& card : cards)
        card->setToggleState (card->algorithm == algorithm, juce::dontSendNotification);
}

bool QLDriveSelector::isDragScrolling() const
{
    return viewport.isCurrentlyScrollingOnDrag();
}

void QLDriveSelector::showForSlot (int slot)
{
    secondSlot = slot > 0;
    const auto current = currentAlgorithm();
    focusedPosition = positionOf (current);
    updateToggles (current);
    viewport.setViewPosition (0, 0);
    setVisible (true);
    grabKeyboardFocus();
    repaint();
}

void QLDriveSelector::selectCard (int position)
{
    if (! juce::isPositiveAndBelow (position, 6))
        return;

    const auto a = cardInfos[position].algorithm;
    auto& sequencer = manager.getSequencer();
    const auto none = (int) QLDriveAlgorithm::none;
    const auto active = secondSlot ? false : sequencer.isDriveActive();

    if (! (a == currentAlgorithm() && (a == none || active)))
    {
        auto& undo = manager.getUndoHistory();
        undo.beginTransaction();
        sequencer.setDriveAlgorithm (secondSlot ? 1 : 0, (QLDriveAlgorithm) a, false);

        if (a != none && ! secondSlot)
            sequencer.setDriveActive (true, false);

        undo.commitTransaction();
    }

    focusedPosition = position;
    updateToggles (a);

    if (a == none && onClose)
        onClose();
}

bool QLDriveSelector::keyPressed (const juce::KeyPress& key)
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        for (int i = 0; i < 6; ++i)
            if (focused == cards[(size_t) i].get() || cards[(size_t) i]->isParentOf (focused))
                focusedPosition = i;

    const auto code = key.getKeyCode();
    int step = 0;

    if (code == juce::KeyPress::leftKey)
        step = 5;
    else if (code == juce::KeyPress::rightKey)
        step = 1;
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        step = 3;

    if (step != 0)
    {
        focusedPosition = (focusedPosition + step) % 6;
        auto& card = *cards[(size_t) focusedPosition];
        const auto top = viewport.getViewPositionY();
        const auto visibleH = viewport.getViewHeight();

        if (card.getY() < top)
            viewport.setViewPosition (0, card.getY());
        else if (card.getBottom() > top + visibleH)
            viewport.setViewPosition (0, card.getBottom() - visibleH);

        card.grabKeyboardFocus();
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        selectCard (focusedPosition);
        return true;
    }

    return code == juce::KeyPress::escapeKey;
}

void QLDriveSelector::timerCallback()
{
    updateToggles (currentAlgorithm());
}

void QLDriveSelector::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void QLDriveSelector::paint (juce::Graphics& g)
{
    const auto s = juce::jmin ((float) getHeight() / 453.0f, (float) getWidth() / 980.0f);
    g.setColour (juce::Colour (0xFF373743));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f * s);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), juce::jmax (0.0f, 6.0f * s)));
}

void QLDriveSelector::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin ((float) h / 453.0f, (float) w / 980.0f);
    const auto margin = juce::roundToInt (12.0f * s), gap = juce::roundToInt (9.0f * s);

    viewport.setBounds (margin, margin, juce::jmax (0, w - 2 * margin), juce::jmax (0, h - 2 * margin));
    const auto vw = viewport.getWidth(), vh = viewport.getHeight();
    content.setSize (vw, vh);

    const auto innerW = vw - 2 * gap;
    const auto rowsH = vh - gap;
    const auto cardH = rowsH / 2;
    const int xs[3] = { 0, gap + innerW / 3, (2 * innerW) / 3 + 2 * gap };
    const int ws[3] = { innerW / 3, (2 * innerW) / 3 - innerW / 3, innerW - (2 * innerW) / 3 };

    for (int position = 0; position < 6; ++position)
    {
        const auto column = position % 3;
        const auto y = position < 3 ? 0 : cardH + gap;
        const auto ch = position < 3 ? cardH : rowsH - cardH;
        cards[(size_t) position]->setBounds (xs[column], y, juce::jmax (0, ws[column]), juce::jmax (0, ch));
    }
}
