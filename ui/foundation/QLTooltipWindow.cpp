/*
 * Measures, places and paints tooltips, and decides whether a component may show one at all. The
 * same layout function serves measuring and painting, so the box fits the text drawn in it. The
 * look belongs to the window, while the window itself is shared through a weak pointer that does
 * not keep it alive.
 */
#include "ui/foundation/QLTooltipWindow.h"

#include "ui/foundation/QLFonts.h"

namespace
{
    juce::SpinLock sharedWindowLock;
    std::weak_ptr<QLTooltipWindow> sharedWindow;
} // namespace

juce::TextLayout createTooltipLayout (const juce::String& text, float width)
{
    juce::AttributedString s;
    s.setLineSpacing (5.5f);
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, getRegularFont (16.5f, 0.1f), juce::Colour (0xffe5e5e6));

    juce::TextLayout layout;
    layout.createLayout (s, std::max (width, 1.0f), 10000000.0f);
    return layout;
}

juce::Rectangle<int> QLTooltipWindow::QLTooltipLAF::getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                                                      juce::Rectangle<int> parentArea)
{
    const auto px = parentArea.getX(), py = parentArea.getY();
    const auto pw = parentArea.getWidth(), ph = parentArea.getHeight();

    const auto maxW = std::min (pw, maxWidth);
    const auto first = createTooltipLayout (text, (float) (maxW - horizontalInset));
    // Shrinks the box to the wrapped text: a text 120.4 wide gives ceil(177.4) + 1 = 179, which
    // leaves 122 for the second layout, so rounding down cannot force another line break.
    const auto w = std::min ((int) std::ceil (first.getWidth() + (float) horizontalInset) + 1, maxW);

    const auto second = createTooltipLayout (text, (float) (w - horizontalInset));
    const auto c = (int) std::ceil (second.getHeight() + (float) verticalInset);
    const auto h = std::min (c, ph);

    // Above the pointer if that fits: with py = 0 and c = 100, a mouse y of 300 gives 189, while
    // 50 would give -61 and so falls back to 11.
    auto y = mouse.y - c - gapAbove >= py ? mouse.y - c - gapAbove : py + gapAbove;
    y = std::min (y, py + std::max (ph - c, 0));

    // With a 1920 wide area and w = 300, a mouse x of 1700 would end at 2022, so the box moves to
    // 1920 - 300 - 11 = 1609.
    auto x = mouse.x + w + gapRight <= px + pw ? mouse.x + gapRight : px + pw - w - gapAbove;
    x = x < px ? px : std::min (x, px + pw - w);

    return { x, y, w, h };
}

void QLTooltipWindow::QLTooltipLAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Graphics::ScopedSaveState state (g);

    panelLook.drawPopupMenuBackground (g, width, height);

    // For a box sized by getTooltipBounds this equals the width of its second layout, so the lines
    // break as measured.
    const auto tw = std::max ((float) (width - horizontalInset), 0.0f);
    const auto th = std::max ((float) (height - verticalInset), 0.0f);

    if (tw <= 0.0f || th <= 0.0f)
        return;

    g.reduceClipRegion (28, 23, juce::roundToInt (tw), juce::roundToInt (th));
    createTooltipLayout (text, tw).draw (g, { 28.5f, 23.0f, tw, th });
}

QLTooltipWindow::QLTooltipWindow()
    : juce::TooltipWindow (nullptr, delayMs)
{
    setLookAndFeel (&look);
    setOpaque (false);
}

QLTooltipWindow::~QLTooltipWindow()
{
    // The look is a member and is destroyed before the base class, which must not keep pointing at
    // it.
    setLookAndFeel (nullptr);
}

std::shared_ptr<QLTooltipWindow> QLTooltipWindow::getSharedWindow()
{
    // Held across both the check and the creation, so two simultaneous callers cannot each make a
    // window.
    const juce::SpinLock::ScopedLockType sl (sharedWindowLock);

    if (auto window = sharedWindow.lock())
        return window;

    auto window = std::make_shared<QLTooltipWindow>();
    sharedWindow = window;
    return window;
}

void QLTooltipWindow::setActive (bool shouldBeActive)
{
    // Cleared before hiding, so that getTipFor already answers with an empty tip.
    active = shouldBeActive;

    if (! active)
        hideTip();
}

juce::String QLTooltipWindow::getTipFor (juce::Component& c)
{
    if (! active || ! juce::Process::isForegroundProcess()
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    auto* client = dynamic_cast<juce::TooltipClient*> (&c);

    if (client == nullptr)
        return {};

    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        if (modal != &c && ! modal->isParentOf (&c) && ! modal->canModalEventBeSentToComponent (&c))
            return {};

    return client->getTooltip();
}

void QLTooltipWindow::addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo)
{
    juce::TooltipWindow::addToDesktop (windowStyleFlags & ~juce::ComponentPeer::windowHasDropShadow,
                                       nativeWindowToAttachTo);
}
