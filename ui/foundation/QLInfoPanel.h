#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The info panel (extra panel 1): the version, a short help text, a row of six link buttons that open
    the maker's pages, a credits line, a tagline, a notice and the maker's logo. Being a button, it
    takes the clicks that land on it, so nothing below it reacts; it has no click action of its own.
    [message thread] */
class QLInfoPanel : public juce::Button
{
public:
    /** One link of the row: an icon that changes while the mouse is over it, a caption under it, and
        the page it opens. [message thread] */
    class QLHyperlinkButton : public juce::Button
    {
    public:
        /** The icons are drawables of the process-wide image cache, not owned; either may be null. */
        QLHyperlinkButton (juce::String text, juce::URL url, juce::Drawable* normalImage, juce::Drawable* hoverImage);
        ~QLHyperlinkButton() override;

        const juce::String& getText() const noexcept { return text; }
        const juce::URL& getUrl() const noexcept { return url; }

        /** Opens a page: the panel's launcher; the default browser while it is empty. */
        std::function<void (const juce::URL&)> launcher;

        /** @internal */
        void clicked() override;
        /** @internal */
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        juce::String text;
        juce::URL url;
        juce::Drawable* normalImage = nullptr;
        juce::Drawable* hoverImage = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLHyperlinkButton)
    };

    static constexpr int numLinks = 6;

    QLInfoPanel();
    ~QLInfoPanel() override;

    /** The link buttons from left to right: "Manual", "Videos", "Support", "Website", "Forum",
        "Join Us". index 0..5. [message thread] */
    QLHyperlinkButton& getLink (int index) const;

    /** Opens a link's page; the default browser (juce::URL::launchInDefaultBrowser) unless replaced.
        Called on the message thread when a link is clicked. */
    std::function<void (const juce::URL&)> openLink;

    /** The panel's own texts below the link row. */
    static const char* const creditsText;
    static const char* const taglineText;
    static const char* const noticeText;

    /** @internal */
    void resized() override;
    /** @internal */
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    std::array<std::unique_ptr<QLHyperlinkButton>, numLinks> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLInfoPanel)
};
