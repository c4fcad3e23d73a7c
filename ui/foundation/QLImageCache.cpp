#include "ui/foundation/QLImageCache.h"

#include "resources/QLBinaryDataImages.h"

#include <atomic>

namespace
{
    std::atomic<int> numMisses { 0 };

    std::unique_ptr<juce::Drawable> createFromResource (const char* resourceName)
    {
        int size = 0;
        const auto* data = QLBinaryDataImages::getNamedResource (resourceName, size);

        if (data == nullptr || size <= 0)
            return {};

        return juce::Drawable::createFromImageData (data, (size_t) size);
    }
} // namespace

const QLImageCache::NamedDrawable QLImageCache::namedDrawables[numNamedDrawables] = {
    { "backdef", &QLImageCache::backdef },
    { "backon", &QLImageCache::backon },
    { "BPOFF", &QLImageCache::bpoff },
    { "BPON", &QLImageCache::bpon },
    { "bypassdef", &QLImageCache::bypassdef },
    { "bypassclicked", &QLImageCache::bypassclicked },
    { "close", &QLImageCache::close },
    { "closeDown", &QLImageCache::closeDown },
    { "Tolvane_complexity_slider_background_off", &QLImageCache::tolvaneComplexitySliderBackgroundOff },
    { "Tolvane_complexity_slider_background_on", &QLImageCache::tolvaneComplexitySliderBackgroundOn },
    { "geardef", &QLImageCache::geardef },
    { "gearon", &QLImageCache::gearon },
    { "diceon", &QLImageCache::diceon },
    { "dice_off", &QLImageCache::diceOff },
    { "Distortion_1__Off", &QLImageCache::distortion1Off },
    { "Distortion_1__On", &QLImageCache::distortion1On },
    { "Distortion_2__Off", &QLImageCache::distortion2Off },
    { "Distortion_2__On", &QLImageCache::distortion2On },
    { "emailoff", &QLImageCache::emailoff },
    { "emailon", &QLImageCache::emailon },
    { "favoriteon5142218FF7D84", &QLImageCache::favoriteon5142218FF7D84 },
    { "favoritedefault51422188F99A6", &QLImageCache::favoritedefault51422188F99A6 },
    { "feather7187556FDF8B8", &QLImageCache::feather7187556FDF8B8 },
    { "densityonoffoff", &QLImageCache::densityonoffoff },
    { "filteronoffon", &QLImageCache::filteronoffon },
    { "SINEOFF", &QLImageCache::sineoff },
    { "SINEON", &QLImageCache::sineon },
    { "SQUAREOFF", &QLImageCache::squareoff },
    { "SQUAREON", &QLImageCache::squareon },
    { "flowSwitchOFF", &QLImageCache::flowSwitchOFF },
    { "flowSwitchON", &QLImageCache::flowSwitchON },
    { "forumoff", &QLImageCache::forumoff },
    { "forumon", &QLImageCache::forumon },
    { "forwarddef", &QLImageCache::forwarddef },
    { "forwardon", &QLImageCache::forwardon },
    { "HPOFF", &QLImageCache::hpoff },
    { "HPON", &QLImageCache::hpon },
    { "infinity_on", &QLImageCache::infinityOn },
    { "infinity_off", &QLImageCache::infinityOff },
    { "infinity_on", &QLImageCache::infinityOn2 },
    { "infodef", &QLImageCache::infodef },
    { "infoon", &QLImageCache::infoon },
    { "instantdef", &QLImageCache::instantdef },
    { "instantclicked", &QLImageCache::instantclicked },
    { "lockdef", &QLImageCache::lockdef },
    { "lockon", &QLImageCache::lockon },
    { "nounback1548677FFFFFF", &QLImageCache::nounback1548677FFFFFF },
    { "LeftArrow_OFF", &QLImageCache::leftArrowOff },
    { "LeftArrow_ON", &QLImageCache::leftArrowOn },
    { "Quenlark_Logo_8f99a6_", &QLImageCache::quenlarkLogo8f99a6 },
    { "Quenlark_Logo_White", &QLImageCache::quenlarkLogoWhite },
    { "logo", &QLImageCache::logo },
    { "logo_notext", &QLImageCache::logoNotext },
    { "LPOFF", &QLImageCache::lpoff },
    { "LPON", &QLImageCache::lpon },
    { "menudotsdefault23037048F99A6", &QLImageCache::menudotsdefault23037048F99A6 },
    { "menu_on", &QLImageCache::menuOn },
    { "mididefault", &QLImageCache::mididefault },
    { "midiclicked", &QLImageCache::midiclicked },
    { "mute_off", &QLImageCache::muteOff },
    { "mute_on", &QLImageCache::muteOn },
    { "pdfoff", &QLImageCache::pdfoff },
    { "pdfon", &QLImageCache::pdfon },
    { "pingpongdef", &QLImageCache::pingpongdef },
    { "pingpongon", &QLImageCache::pingpongon },
    { "playSYNC4286312BE07D", &QLImageCache::playSYNC4286312BE07D },
    { "dicedef", &QLImageCache::dicedef },
    { "diceon", &QLImageCache::diceon2 },
    { "redodef", &QLImageCache::redodef },
    { "remixdef", &QLImageCache::remixdef },
    { "remixon", &QLImageCache::remixon },
    { "resetdef", &QLImageCache::resetdef },
    { "reset_on", &QLImageCache::resetOn },
    { "resetdef", &QLImageCache::resetdef2 },
    { "resetdef", &QLImageCache::resetdef3 },
    { "nounback1548677FFFFFF1", &QLImageCache::nounback1548677FFFFFF1 },
    { "RightArrow_OFF", &QLImageCache::rightArrowOff },
    { "RightArrow_ON", &QLImageCache::rightArrowOn },
    { "save_default", &QLImageCache::saveDefault },
    { "save_on", &QLImageCache::saveOn },
    { "nounstop4286312BE07D", &QLImageCache::nounstop4286312BE07D },
    { "support__off", &QLImageCache::supportOff },
    { "support_on", &QLImageCache::supportOn },
    { "undodefault", &QLImageCache::undodefault },
    { "wet", &QLImageCache::wet },
    { "weboff", &QLImageCache::weboff },
    { "webon", &QLImageCache::webon },
    { "youtubeoff", &QLImageCache::youtubeoff },
    { "youtube__on", &QLImageCache::youtubeOn },
};

QLImageCache::QLImageCache()
{
    createImageMap();

    for (const auto& named : namedDrawables)
        this->*named.member = createFromResource ((juce::String (named.key) + "_svg").toRawUTF8());
}

void QLImageCache::createImageMap()
{
    imageMap.max_load_factor (1.0f);

    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
    {
        const juce::String name (QLBinaryDataImages::namedResourceList[i]);

        if (! name.endsWith ("_svg") && ! name.endsWith ("_png"))
            continue;

        // Replacing an entry deletes the drawable stored before.
        imageMap[name.dropLastCharacters (4)] = createFromResource (name.toRawUTF8());
    }
}

QLImageCache& QLImageCache::getInstance()
{
    static QLImageCache instance;
    return instance;
}

juce::Drawable* QLImageCache::getDrawable (const juce::String& key)
{
    auto& map = getInstance().imageMap;
    const auto found = map.find (key);

    if (found == map.end())
    {
        ++numMisses;
        return nullptr;
    }

    return found->second.get();
}

int QLImageCache::getNumMisses() noexcept
{
    return numMisses.load();
}

const char* QLImageCache::getNamedDrawableKey (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numNamedDrawables) ? namedDrawables[index].key : nullptr;
}

juce::Drawable* QLImageCache::getNamedDrawable (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numNamedDrawables) ? (this->*namedDrawables[index].member).get() : nullptr;
}
