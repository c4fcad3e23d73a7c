#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_map>

/** The process-wide set of drawables built from the embedded images (QLBinaryDataImages), each image
    decoded once: a map from key (the resource name without its "_svg" or "_png" ending, so
    "warning_svg" is found as "warning") to drawable, and a fixed set of named drawables that panels
    take directly, each an object of its own beside the map's entry of the same image.

    Built on first use, shared by every editor of the process and destroyed at exit (the named
    drawables first, then the map). Users get plain pointers that stay valid until then; they draw
    the drawables or hand them to something that copies them, and never change them.
    Construction is thread-safe; use: [message thread]. */
class QLImageCache
{
    // Declared before the named drawables, so it outlives them at exit.
    std::unordered_map<juce::String, std::unique_ptr<juce::Drawable>> imageMap;

public:
    /** The single instance, built on first use. [message thread] */
    static QLImageCache& getInstance();

    /** The map's drawable for a key (letter case counts), or null for a key the map does not hold.
        Builds the cache on first use; each miss is counted. [message thread] */
    static juce::Drawable* getDrawable (const juce::String& key);

    /** How many getDrawable calls so far asked for a key the map does not hold. [any thread] */
    static int getNumMisses() noexcept;

    /** Number of named drawables. */
    static constexpr int numNamedDrawables = 89;

    /** The key of the image the named drawable at this index is built from, in member order; null
        outside 0..numNamedDrawables - 1. [any thread] */
    static const char* getNamedDrawableKey (int index) noexcept;

    /** The named drawable at this index, in member order; null outside the range. [message thread] */
    juce::Drawable* getNamedDrawable (int index) const noexcept;

    /** The named drawables, in order, each named after the key of its image in lower camel case
        ("LeftArrow_OFF" gives leftArrowOff, "BPON" bpon, "gearon" gearon). Three images serve more
        than one member: diceon (diceon, diceon2), infinity_on (infinityOn, infinityOn2) and
        resetdef (resetdef, resetdef2, resetdef3). */
    std::unique_ptr<juce::Drawable> backdef;
    std::unique_ptr<juce::Drawable> backon;
    std::unique_ptr<juce::Drawable> bpoff;
    std::unique_ptr<juce::Drawable> bpon;
    std::unique_ptr<juce::Drawable> bypassdef;
    std::unique_ptr<juce::Drawable> bypassclicked;
    std::unique_ptr<juce::Drawable> close;
    std::unique_ptr<juce::Drawable> closeDown;
    std::unique_ptr<juce::Drawable> tolvaneComplexitySliderBackgroundOff;
    std::unique_ptr<juce::Drawable> tolvaneComplexitySliderBackgroundOn;
    std::unique_ptr<juce::Drawable> geardef;
    std::unique_ptr<juce::Drawable> gearon;
    std::unique_ptr<juce::Drawable> diceon;
    std::unique_ptr<juce::Drawable> diceOff;
    std::unique_ptr<juce::Drawable> distortion1Off;
    std::unique_ptr<juce::Drawable> distortion1On;
    std::unique_ptr<juce::Drawable> distortion2Off;
    std::unique_ptr<juce::Drawable> distortion2On;
    std::unique_ptr<juce::Drawable> emailoff;
    std::unique_ptr<juce::Drawable> emailon;
    std::unique_ptr<juce::Drawable> favoriteon5142218FF7D84;
    std::unique_ptr<juce::Drawable> favoritedefault51422188F99A6;
    std::unique_ptr<juce::Drawable> feather7187556FDF8B8;
    std::unique_ptr<juce::Drawable> densityonoffoff;
    std::unique_ptr<juce::Drawable> filteronoffon;
    std::unique_ptr<juce::Drawable> sineoff;
    std::unique_ptr<juce::Drawable> sineon;
    std::unique_ptr<juce::Drawable> squareoff;
    std::unique_ptr<juce::Drawable> squareon;
    std::unique_ptr<juce::Drawable> flowSwitchOFF;
    std::unique_ptr<juce::Drawable> flowSwitchON;
    std::unique_ptr<juce::Drawable> forumoff;
    std::unique_ptr<juce::Drawable> forumon;
    std::unique_ptr<juce::Drawable> forwarddef;
    std::unique_ptr<juce::Drawable> forwardon;
    std::unique_ptr<juce::Drawable> hpoff;
    std::unique_ptr<juce::Drawable> hpon;
    std::unique_ptr<juce::Drawable> infinityOn;
    std::unique_ptr<juce::Drawable> infinityOff;
    std::unique_ptr<juce::Drawable> infinityOn2;
    std::unique_ptr<juce::Drawable> infodef;
    std::unique_ptr<juce::Drawable> infoon;
    std::unique_ptr<juce::Drawable> instantdef;
    std::unique_ptr<juce::Drawable> instantclicked;
    std::unique_ptr<juce::Drawable> lockdef;
    std::unique_ptr<juce::Drawable> lockon;
    std::unique_ptr<juce::Drawable> nounback1548677FFFFFF;
    std::unique_ptr<juce::Drawable> leftArrowOff;
    std::unique_ptr<juce::Drawable> leftArrowOn;
    std::unique_ptr<juce::Drawable> quenlarkLogo8f99a6;
    std::unique_ptr<juce::Drawable> quenlarkLogoWhite;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> logoNotext;
    std::unique_ptr<juce::Drawable> lpoff;
    std::unique_ptr<juce::Drawable> lpon;
    std::unique_ptr<juce::Drawable> menudotsdefault23037048F99A6;
    std::unique_ptr<juce::Drawable> menuOn;
    std::unique_ptr<juce::Drawable> mididefault;
    std::unique_ptr<juce::Drawable> midiclicked;
    std::unique_ptr<juce::Drawable> muteOff;
    std::unique_ptr<juce::Drawable> muteOn;
    std::unique_ptr<juce::Drawable> pdfoff;
    std::unique_ptr<juce::Drawable> pdfon;
    std::unique_ptr<juce::Drawable> pingpongdef;
    std::unique_ptr<juce::Drawable> pingpongon;
    std::unique_ptr<juce::Drawable> playSYNC4286312BE07D;
    std::unique_ptr<juce::Drawable> dicedef;
    std::unique_ptr<juce::Drawable> diceon2;
    std::unique_ptr<juce::Drawable> redodef;
    std::unique_ptr<juce::Drawable> remixdef;
    std::unique_ptr<juce::Drawable> remixon;
    std::unique_ptr<juce::Drawable> resetdef;
    std::unique_ptr<juce::Drawable> resetOn;
    std::unique_ptr<juce::Drawable> resetdef2;
    std::unique_ptr<juce::Drawable> resetdef3;
    std::unique_ptr<juce::Drawable> nounback1548677FFFFFF1;
    std::unique_ptr<juce::Drawable> rightArrowOff;
    std::unique_ptr<juce::Drawable> rightArrowOn;
    std::unique_ptr<juce::Drawable> saveDefault;
    std::unique_ptr<juce::Drawable> saveOn;
    std::unique_ptr<juce::Drawable> nounstop4286312BE07D;
    std::unique_ptr<juce::Drawable> supportOff;
    std::unique_ptr<juce::Drawable> supportOn;
    std::unique_ptr<juce::Drawable> undodefault;
    std::unique_ptr<juce::Drawable> wet;
    std::unique_ptr<juce::Drawable> weboff;
    std::unique_ptr<juce::Drawable> webon;
    std::unique_ptr<juce::Drawable> youtubeoff;
    std::unique_ptr<juce::Drawable> youtubeOn;

private:
    QLImageCache();

    /** Fills the map from every image of the group; called once by the constructor. */
    void createImageMap();

    struct NamedDrawable
    {
        const char* key;
        std::unique_ptr<juce::Drawable> QLImageCache::*member;
    };

    static const NamedDrawable namedDrawables[numNamedDrawables];

    JUCE_DECLARE_NON_COPYABLE (QLImageCache)
};
