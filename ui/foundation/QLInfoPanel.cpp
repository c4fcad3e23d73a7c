/*
 * Lays out and paints a panel whose proportions all follow its size, with a row of link buttons as
 * child components. The constructor builds the buttons from a table, and resized spreads them
 * evenly. A click runs the button's launcher, which passes the address to the panel's openLink or,
 * without one, to the browser. Painting goes from top to bottom, each text band taking its share
 * of the height that is left.
 */
#include "ui/foundation/QLInfoPanel.h"

#include "core/QLColours.h"
#include "core/QLConstants.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLImageFit.h"

#include <cmath>

namespace
{
    /** Rounds halves to even, as the layout's proportions do. */
    int nearest (float x) noexcept
    {
        // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        return (int) std::lrintf (x);
    }

    constexpr float kerning = 0.1f;
    const juce::Colour separatorColour { 0xff5b5b69u };

    struct Link
    {
        const char* text;
        const char* url;
        const char* normalImage;
        const char* hoverImage;
    };

    // Our own placeholder pages, under a reserved domain, until the real ones are chosen.
    constexpr const char* helpCentre = "https://veltrace.example/manual";

    // The row order is the left-to-right order on screen. Changing the number of rows needs
    // numLinks changed too, since a row left out would hold null pointers.
    const Link linkTable[QLInfoPanel::numLinks] = {
        { "Manual", helpCentre, "pdfoff", "pdfon" },
        { "Videos", "https://veltrace.example/videos", "youtubeoff", "youtube__on" },
        { "Support", helpCentre, "support__off", "support_on" },
        { "Website", "https://veltrace.example/", "weboff", "webon" },
        { "Forum", "https://veltrace.example/forum", "forumoff", "forumon" },
        { "Join Us", "https://veltrace.example/newsletter", "emailoff", "emailon" },
    };

    const char* const headingText = "Want to learn how to make the most out of our software?";

    juce::String makeHelpText()
    {
        return juce::String (
                   "Below you will find links to user manuals, video tutorials, guides, access to our support,")
               + juce::String::repeatedString (" ", 26) + "\r\n"
               + "or you can connect with our team and other users to suggest new features on our community forum.";
    }
} // namespace

const char* const QLInfoPanel::creditsText = "Designed, coded and sound-checked by the Veltrace team.";
const char* const QLInfoPanel::taglineText = "Patterns that keep moving.";
const char* const QLInfoPanel::noticeText = "Veltrace 2 by Quenlark. All rights reserved.";

//==============================================================================
QLInfoPanel::QLHyperlinkButton::QLHyperlinkButton (juce::String t, juce::URL u, juce::Drawable* normal,
                                                   juce::Drawable* hover)
    : juce::Button ({})
    , text (std::move (t))
    , url (std::move (u))
    , normalImage (normal)
    , hoverImage (hover)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QLInfoPanel::QLHyperlinkButton::~QLHyperlinkButton() = default;

void QLInfoPanel::QLHyperlinkButton::clicked()
{
    // A link without an address ignores the click, even when a launcher is set.
    if (url.toString (true).isEmpty())
        return;

    if (launcher != nullptr)
        launcher (url);
    else
        url.launchInDefaultBrowser();
}

void QLInfoPanel::QLHyperlinkButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A null image leaves out the icon but keeps the caption.
    if (auto* image = highlighted ? hoverImage : normalImage)
    {
        // The icon box covers about 21% to 61% of the height and the caption 76% to 96%, so they
        // do not overlap.
        const auto iconWidth = 0.990654f * w;
        QLImageFit::drawWithin (g, *image, { 0.5f * (w - iconWidth), 0.214864f * h, iconWidth, 0.391215f * h }, 1.0f);
    }

    g.setColour (QLColours::linkText);
    g.setFont (getExtraBoldFont (0.07f * h, kerning));
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.76069f * h, w, juce::jmax (0.0f, 0.19999998f * h)),
                juce::Justification::centred, true);
}

//==============================================================================
QLInfoPanel::QLInfoPanel()
    : juce::Button ({})
{
    for (size_t i = 0; i < links.size(); ++i)
    {
        const auto& link = linkTable[i];
        links[i] = std::make_unique<QLHyperlinkButton> (link.text, juce::URL (link.url),
                                                        QLImageCache::getDrawable (link.normalImage),
                                                        QLImageCache::getDrawable (link.hoverImage));
        // openLink is read at the click, so it can be set or replaced after construction.
        // Capturing this is sound because the panel owns the button.
        links[i]->launcher = [this] (const juce::URL& url)
        {
            if (openLink != nullptr)
                openLink (url);
            else
                url.launchInDefaultBrowser();
        };
        addAndMakeVisible (*links[i]);
    }
}

QLInfoPanel::~QLInfoPanel() = default;

QLInfoPanel::QLHyperlinkButton& QLInfoPanel::getLink (int index) const
{
    jassert (index >= 0 && index < numLinks);
    // The assertion works in debug builds only; elsewhere an index of 6 gives the last link and -1
    // the first.
    return *links[(size_t) juce::jlimit (0, numLinks - 1, index)];
}

void QLInfoPanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // At width 1000 the row is 939.3 wide and starts at 30.3. Each cell is 156.6, so the first
    // button lands at x 32 with width 153.
    auto remaining = 0.939347f * w;
    auto x = (w - remaining) * 0.5f;
    const auto cell = remaining / (float) numLinks;
    const auto margin = 0.002f * w;
    const auto y = nearest (0.35f * h);
    const auto height = nearest (juce::jmax (0.0f, 0.237368f * h));

    for (auto& link : links)
    {
        // Rounding can leave the last cell slightly short; taking the smaller value keeps the row
        // within its width.
        const auto taken = juce::jmin (remaining, cell);
        link->setBounds (nearest (x + margin), y, nearest (juce::jmax (0.0f, taken - 2.0f * margin)), height);
        x += taken;
        remaining -= taken;
    }
}

void QLInfoPanel::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto textFont = getExtraBoldFont (0.01704f * h, kerning);

    // Version
    const auto v = juce::jmin (h, 0.136813f * h);
    {
        juce::AttributedString version;
        version.append ("Version " + pluginVersion, getExtraBoldFont (0.0221f * h, kerning), QLColours::paleYellow);
        version.setJustification (juce::Justification::centredBottom);
        version.setWordWrap (juce::AttributedString::byWord);
        version.draw (g, { 0.0f, 0.0f, w, v });
    }
    // From here y is the top of the next band and r the height left below it. Limiting each band
    // to r keeps its height from going negative.
    auto y = v;
    auto r = h - v;

    // Heading
    const auto a = juce::jmin (r, 0.0931776f * h);
    g.setColour (QLColours::white);
    g.setFont (textFont);
    // The 10 pixels lift this text, and the help text below, without changing y, so later bands
    // stay where they are.
    g.drawText (headingText, juce::Rectangle<float> (0.0f, y - 10.0f, w, a), juce::Justification::centredBottom, true);
    y += a;
    r -= a;

    // Help text
    const auto b = juce::jmin (r, 0.045514f * h);
    // This colour, and the font set for the heading, stay in force down to the notice, so a change
    // here restyles those texts too.
    g.setColour (QLColours::linkText);
    g.drawFittedText (makeHelpText(), { 0, nearest (y - 10.0f), nearest (w), nearest (b) },
                      juce::Justification::centredBottom, 2, 1.0f);
    r -= b;

    // Room for the link row
    const auto gap = juce::jmin (r, 0.381963f * h);
    r -= gap;
    // The help text and the gap are added together: at height 1000, y goes from 230.0 to 657.5.
    // The link row, from 350 to 587, lies inside that gap.
    y = y + b + gap;

    // Credits and tagline
    const auto k = juce::jmin (r, 0.0286916f * h);
    g.drawFittedText (creditsText, { 0, nearest (y), nearest (w), nearest (k) }, juce::Justification::centredBottom, 2,
                      1.0f);
    y += k;
    r -= k;

    const auto t = juce::jmin (r, 0.0557944f * h);
    g.drawFittedText (taglineText, { 0, nearest (y), nearest (w), nearest (t) }, juce::Justification::centredBottom, 2,
                      1.0f);
    // y is not advanced here, because the notice and the logo sit at fixed shares of the height; r
    // still limits how tall they get.
    r -= t;

    // Notice
    const auto n = juce::jmin (r, 0.049999997f * h);
    g.drawText (noticeText, juce::Rectangle<float> (0.0f, 0.876354f * h, w, n), juce::Justification::centredBottom,
                true);

    // Logo, enlarged by a tenth about the centre of its box
    if (auto* logo = QLImageCache::getDrawable ("Quenlark_Logo_8f99a6_"))
    {
        // The notice has not been taken off r yet, so it is subtracted here. At height 1000 this
        // gives 32.4.
        const auto l = juce::jmin (r - n, 0.03243f * h);
        QLImageFit::drawWithin (g, *logo, { -0.05f * w, 0.852997f * h - 0.05f * l, 1.1f * w, 1.1f * l }, 1.0f);
    }

    // Separators between the links
    g.setColour (separatorColour);
    const auto separatorHeight = juce::jmax (0.0f, 0.218401f * h);

    // One line fewer than there are links; at width 1000 they start at 188.9, 344.0 and so on.
    for (int i = 0; i < numLinks - 1; ++i)
        g.fillRect (
            juce::Rectangle<float> (0.188869f * w + (float) i * 0.155084f * w, 0.356953f * h, 1.0f, separatorHeight));
}
