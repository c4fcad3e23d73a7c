// The embedded image group and the image cache: names, files and order, lookups, the named
// drawables, the single-colour icons that panels recolour, and a rendered sheet of every image.

#include "ui/foundation/QLImageCache.h"
#include "resources/QLBinaryDataImages.h"
#include "resources/QLNamedResourceGroup.h"
#include "ui/foundation/QLFonts.h"

#include "QLTestSupport.h"

#include <cstdlib>
#include <set>

namespace
{
    // The image group's resource names, in order.
    const char* const expectedNames[] = {
        "Quenlark_Logo_8f99a6__svg",
        "Quenlark_Logo_White_svg",
        "Distortion_1__Off_svg",
        "Distortion_1__On_svg",
        "Distortion_2__Off_svg",
        "Distortion_2__On_svg",
        "DrawShapePin_svg",
        "DriveCrush_svg",
        "EffectAdd_svg",
        "VT2Comb_9cffdd_svg",
        "VT2Crush_ffd9b1_svg",
        "VT2Density_9ccdff_svg",
        "VT2Drive_ffb1b1_svg",
        "VT2Ring_e0b7ff_svg",
        "LoFi_svg",
        "EffectComb_svg",
        "EffectNone_svg",
        "EffectRing_svg",
        "BPOFF_svg",
        "BPON_svg",
        "HPOFF_svg",
        "HPON_svg",
        "LPOFF_svg",
        "LPON_svg",
        "Flow_Pulse_wave_svg",
        "Flow_Pulse_waveOff_svg",
        "Flow_Sine_Wave_svg",
        "Flow_Sine_WaveOff_svg",
        "Freeze_svg",
        "Tolvane_complexity_slider_background_off_svg",
        "Tolvane_complexity_slider_background_on_svg",
        "disintegrate_svg",
        "disintegrate_on_svg",
        "grow_svg",
        "grow_on_svg",
        "LeftArrow_OFF_svg",
        "LeftArrow_ON_svg",
        "PresetNameDice_svg",
        "RightArrow_OFF_svg",
        "RightArrow_ON_svg",
        "SINEOFF_svg",
        "SINEON_svg",
        "SQUAREOFF_svg",
        "SQUAREON_svg",
        "SequencerExpand_svg",
        "SequencerModeBinary_svg",
        "SequencerModeDraw_svg",
        "SequencerModeFlow_svg",
        "SequencerModeGated_svg",
        "SequencerModeMenu_svg",
        "SequencerModeSnake_svg",
        "arrow_down_off_svg",
        "arrow_down_on_svg",
        "backdef_svg",
        "backon_svg",
        "bypassclicked_svg",
        "bypassdef_svg",
        "check_svg",
        "close_svg",
        "closeDown_svg",
        "close_off_svg",
        "close_on_svg",
        "densityonoffoff_svg",
        "densityonoffon_svg",
        "densityrandomizeon_svg",
        "dicedef_svg",
        "diceon_svg",
        "dice_off_svg",
        "dice_on_svg",
        "TOLVANE2UI002_2_png",
        "draft_png",
        "test_png",
        "edit_off_svg",
        "edit_on_svg",
        "emailoff_svg",
        "emailon_svg",
        "fav_on_svg",
        "favoritedefault51422188F99A6_svg",
        "favoriteon5142218FF7D84_svg",
        "feather7187556FDF8B8_svg",
        "filteronoffon_svg",
        "veltrace_logo_svg",
        "flowSwitchOFF_svg",
        "flowSwitchON_svg",
        "forumoff_svg",
        "forumon_svg",
        "forwarddef_svg",
        "forwardon_svg",
        "geardef_svg",
        "gearon_svg",
        "infinity_off_svg",
        "infinity_on_svg",
        "infodef_svg",
        "infoon_svg",
        "instantclicked_svg",
        "instantdef_svg",
        "library_clear_off_svg",
        "library_clear_on_svg",
        "lockdef_svg",
        "lockon_svg",
        "lockwhite_svg",
        "logo_svg",
        "logo_notext_svg",
        "menudotsdefault23037048F99A6_svg",
        "menu_on_svg",
        "midiclicked_svg",
        "mididefault_svg",
        "mute_off_svg",
        "mute_on_svg",
        "nounback15486778F99A61_svg",
        "nounback15486778F99A6_svg",
        "nounback1548677FFFFFF1_svg",
        "nounback1548677FFFFFF_svg",
        "nounmenudotson2303704FFFFFF_svg",
        "nounstop4286312BE07D_svg",
        "pdfoff_svg",
        "pdfon_svg",
        "pingpongdef_svg",
        "pingpongon_svg",
        "playSYNC4286312BE07D_svg",
        "pointer_down_svg",
        "pointer_left_on_svg",
        "pointer_right_on_svg",
        "redodef_svg",
        "redo_on_svg",
        "remixdef_svg",
        "remixon_svg",
        "resetclicked_svg",
        "resetdef_svg",
        "reset_on_svg",
        "reset_sequence_on_svg",
        "save_default_svg",
        "saveclicked_svg",
        "save_on_svg",
        "smooth_svg",
        "support__off_svg",
        "support_on_svg",
        "trash_off_svg",
        "trash_on_svg",
        "undodefault_svg",
        "undo_on_svg",
        "warning_svg",
        "weboff_svg",
        "webon_svg",
        "wet_svg",
        "youtube__on_svg",
        "youtubeoff_svg",
    };

    // The keys of the images the named drawables are built from, in member order.
    const char* const expectedMemberKeys[] = {
        "backdef",
        "backon",
        "BPOFF",
        "BPON",
        "bypassdef",
        "bypassclicked",
        "close",
        "closeDown",
        "Tolvane_complexity_slider_background_off",
        "Tolvane_complexity_slider_background_on",
        "geardef",
        "gearon",
        "diceon",
        "dice_off",
        "Distortion_1__Off",
        "Distortion_1__On",
        "Distortion_2__Off",
        "Distortion_2__On",
        "emailoff",
        "emailon",
        "favoriteon5142218FF7D84",
        "favoritedefault51422188F99A6",
        "feather7187556FDF8B8",
        "densityonoffoff",
        "filteronoffon",
        "SINEOFF",
        "SINEON",
        "SQUAREOFF",
        "SQUAREON",
        "flowSwitchOFF",
        "flowSwitchON",
        "forumoff",
        "forumon",
        "forwarddef",
        "forwardon",
        "HPOFF",
        "HPON",
        "infinity_on",
        "infinity_off",
        "infinity_on",
        "infodef",
        "infoon",
        "instantdef",
        "instantclicked",
        "lockdef",
        "lockon",
        "nounback1548677FFFFFF",
        "LeftArrow_OFF",
        "LeftArrow_ON",
        "Quenlark_Logo_8f99a6_",
        "Quenlark_Logo_White",
        "logo",
        "logo_notext",
        "LPOFF",
        "LPON",
        "menudotsdefault23037048F99A6",
        "menu_on",
        "mididefault",
        "midiclicked",
        "mute_off",
        "mute_on",
        "pdfoff",
        "pdfon",
        "pingpongdef",
        "pingpongon",
        "playSYNC4286312BE07D",
        "dicedef",
        "diceon",
        "redodef",
        "remixdef",
        "remixon",
        "resetdef",
        "reset_on",
        "resetdef",
        "resetdef",
        "nounback1548677FFFFFF1",
        "RightArrow_OFF",
        "RightArrow_ON",
        "save_default",
        "save_on",
        "nounstop4286312BE07D",
        "support__off",
        "support_on",
        "undodefault",
        "wet",
        "weboff",
        "webon",
        "youtubeoff",
        "youtube__on",
    };

    // Ties a resource name to the variables the image namespace declares for it. The members hold
    // the addresses of those variables and not their values, so building the table doesn't depend
    // on whether the variables have been initialised yet; the values are read when
    // NamedArraysAreTheTablesEntries runs.
    struct NamedArray
    {
        const char* name;
        // Address of the exported pointer, so *data is the start of the image's bytes and **data
        // its first byte.
        const char* const* data;
        // Address of the byte count that belongs to *data. PNG data can contain zero bytes, so its
        // length can't be found by looking for a terminator.
        const int* size;
    };

    // One row for each entry of expectedNames, in the same order, because the tests compare by
    // index. A new image needs its row at the same position in both tables; a row in the wrong
    // place makes the comparisons fail from there until the two orders meet again.
    const NamedArray namedArrays[] = {
        { "Quenlark_Logo_8f99a6__svg", &QLBinaryDataImages::Quenlark_Logo_8f99a6__svg,
          &QLBinaryDataImages::Quenlark_Logo_8f99a6__svgSize },
        { "Quenlark_Logo_White_svg", &QLBinaryDataImages::Quenlark_Logo_White_svg,
          &QLBinaryDataImages::Quenlark_Logo_White_svgSize },
        { "Distortion_1__Off_svg", &QLBinaryDataImages::Distortion_1__Off_svg,
          &QLBinaryDataImages::Distortion_1__Off_svgSize },
        { "Distortion_1__On_svg", &QLBinaryDataImages::Distortion_1__On_svg,
          &QLBinaryDataImages::Distortion_1__On_svgSize },
        { "Distortion_2__Off_svg", &QLBinaryDataImages::Distortion_2__Off_svg,
          &QLBinaryDataImages::Distortion_2__Off_svgSize },
        { "Distortion_2__On_svg", &QLBinaryDataImages::Distortion_2__On_svg,
          &QLBinaryDataImages::Distortion_2__On_svgSize },
        { "DrawShapePin_svg", &QLBinaryDataImages::DrawShapePin_svg, &QLBinaryDataImages::DrawShapePin_svgSize },
        { "DriveCrush_svg", &QLBinaryDataImages::DriveCrush_svg, &QLBinaryDataImages::DriveCrush_svgSize },
        { "EffectAdd_svg", &QLBinaryDataImages::EffectAdd_svg, &QLBinaryDataImages::EffectAdd_svgSize },
        { "VT2Comb_9cffdd_svg", &QLBinaryDataImages::VT2Comb_9cffdd_svg, &QLBinaryDataImages::VT2Comb_9cffdd_svgSize },
        { "VT2Crush_ffd9b1_svg", &QLBinaryDataImages::VT2Crush_ffd9b1_svg,
          &QLBinaryDataImages::VT2Crush_ffd9b1_svgSize },
        { "VT2Density_9ccdff_svg", &QLBinaryDataImages::VT2Density_9ccdff_svg,
          &QLBinaryDataImages::VT2Density_9ccdff_svgSize },
        { "VT2Drive_ffb1b1_svg", &QLBinaryDataImages::VT2Drive_ffb1b1_svg,
          &QLBinaryDataImages::VT2Drive_ffb1b1_svgSize },
        { "VT2Ring_e0b7ff_svg", &QLBinaryDataImages::VT2Ring_e0b7ff_svg, &QLBinaryDataImages::VT2Ring_e0b7ff_svgSize },
        { "LoFi_svg", &QLBinaryDataImages::LoFi_svg, &QLBinaryDataImages::LoFi_svgSize },
        { "EffectComb_svg", &QLBinaryDataImages::EffectComb_svg, &QLBinaryDataImages::EffectComb_svgSize },
        { "EffectNone_svg", &QLBinaryDataImages::EffectNone_svg, &QLBinaryDataImages::EffectNone_svgSize },
        { "EffectRing_svg", &QLBinaryDataImages::EffectRing_svg, &QLBinaryDataImages::EffectRing_svgSize },
        { "BPOFF_svg", &QLBinaryDataImages::BPOFF_svg, &QLBinaryDataImages::BPOFF_svgSize },
        { "BPON_svg", &QLBinaryDataImages::BPON_svg, &QLBinaryDataImages::BPON_svgSize },
        { "HPOFF_svg", &QLBinaryDataImages::HPOFF_svg, &QLBinaryDataImages::HPOFF_svgSize },
        { "HPON_svg", &QLBinaryDataImages::HPON_svg, &QLBinaryDataImages::HPON_svgSize },
        { "LPOFF_svg", &QLBinaryDataImages::LPOFF_svg, &QLBinaryDataImages::LPOFF_svgSize },
        { "LPON_svg", &QLBinaryDataImages::LPON_svg, &QLBinaryDataImages::LPON_svgSize },
        { "Flow_Pulse_wave_svg", &QLBinaryDataImages::Flow_Pulse_wave_svg,
          &QLBinaryDataImages::Flow_Pulse_wave_svgSize },
        { "Flow_Pulse_waveOff_svg", &QLBinaryDataImages::Flow_Pulse_waveOff_svg,
          &QLBinaryDataImages::Flow_Pulse_waveOff_svgSize },
        { "Flow_Sine_Wave_svg", &QLBinaryDataImages::Flow_Sine_Wave_svg, &QLBinaryDataImages::Flow_Sine_Wave_svgSize },
        { "Flow_Sine_WaveOff_svg", &QLBinaryDataImages::Flow_Sine_WaveOff_svg,
          &QLBinaryDataImages::Flow_Sine_WaveOff_svgSize },
        { "Freeze_svg", &QLBinaryDataImages::Freeze_svg, &QLBinaryDataImages::Freeze_svgSize },
        { "Tolvane_complexity_slider_background_off_svg",
          &QLBinaryDataImages::Tolvane_complexity_slider_background_off_svg,
          &QLBinaryDataImages::Tolvane_complexity_slider_background_off_svgSize },
        { "Tolvane_complexity_slider_background_on_svg",
          &QLBinaryDataImages::Tolvane_complexity_slider_background_on_svg,
          &QLBinaryDataImages::Tolvane_complexity_slider_background_on_svgSize },
        { "disintegrate_svg", &QLBinaryDataImages::disintegrate_svg, &QLBinaryDataImages::disintegrate_svgSize },
        { "disintegrate_on_svg", &QLBinaryDataImages::disintegrate_on_svg,
          &QLBinaryDataImages::disintegrate_on_svgSize },
        { "grow_svg", &QLBinaryDataImages::grow_svg, &QLBinaryDataImages::grow_svgSize },
        { "grow_on_svg", &QLBinaryDataImages::grow_on_svg, &QLBinaryDataImages::grow_on_svgSize },
        { "LeftArrow_OFF_svg", &QLBinaryDataImages::LeftArrow_OFF_svg, &QLBinaryDataImages::LeftArrow_OFF_svgSize },
        { "LeftArrow_ON_svg", &QLBinaryDataImages::LeftArrow_ON_svg, &QLBinaryDataImages::LeftArrow_ON_svgSize },
        { "PresetNameDice_svg", &QLBinaryDataImages::PresetNameDice_svg, &QLBinaryDataImages::PresetNameDice_svgSize },
        { "RightArrow_OFF_svg", &QLBinaryDataImages::RightArrow_OFF_svg, &QLBinaryDataImages::RightArrow_OFF_svgSize },
        { "RightArrow_ON_svg", &QLBinaryDataImages::RightArrow_ON_svg, &QLBinaryDataImages::RightArrow_ON_svgSize },
        { "SINEOFF_svg", &QLBinaryDataImages::SINEOFF_svg, &QLBinaryDataImages::SINEOFF_svgSize },
        { "SINEON_svg", &QLBinaryDataImages::SINEON_svg, &QLBinaryDataImages::SINEON_svgSize },
        { "SQUAREOFF_svg", &QLBinaryDataImages::SQUAREOFF_svg, &QLBinaryDataImages::SQUAREOFF_svgSize },
        { "SQUAREON_svg", &QLBinaryDataImages::SQUAREON_svg, &QLBinaryDataImages::SQUAREON_svgSize },
        { "SequencerExpand_svg", &QLBinaryDataImages::SequencerExpand_svg,
          &QLBinaryDataImages::SequencerExpand_svgSize },
        { "SequencerModeBinary_svg", &QLBinaryDataImages::SequencerModeBinary_svg,
          &QLBinaryDataImages::SequencerModeBinary_svgSize },
        { "SequencerModeDraw_svg", &QLBinaryDataImages::SequencerModeDraw_svg,
          &QLBinaryDataImages::SequencerModeDraw_svgSize },
        { "SequencerModeFlow_svg", &QLBinaryDataImages::SequencerModeFlow_svg,
          &QLBinaryDataImages::SequencerModeFlow_svgSize },
        { "SequencerModeGated_svg", &QLBinaryDataImages::SequencerModeGated_svg,
          &QLBinaryDataImages::SequencerModeGated_svgSize },
        { "SequencerModeMenu_svg", &QLBinaryDataImages::SequencerModeMenu_svg,
          &QLBinaryDataImages::SequencerModeMenu_svgSize },
        { "SequencerModeSnake_svg", &QLBinaryDataImages::SequencerModeSnake_svg,
          &QLBinaryDataImages::SequencerModeSnake_svgSize },
        { "arrow_down_off_svg", &QLBinaryDataImages::arrow_down_off_svg, &QLBinaryDataImages::arrow_down_off_svgSize },
        { "arrow_down_on_svg", &QLBinaryDataImages::arrow_down_on_svg, &QLBinaryDataImages::arrow_down_on_svgSize },
        { "backdef_svg", &QLBinaryDataImages::backdef_svg, &QLBinaryDataImages::backdef_svgSize },
        { "backon_svg", &QLBinaryDataImages::backon_svg, &QLBinaryDataImages::backon_svgSize },
        { "bypassclicked_svg", &QLBinaryDataImages::bypassclicked_svg, &QLBinaryDataImages::bypassclicked_svgSize },
        { "bypassdef_svg", &QLBinaryDataImages::bypassdef_svg, &QLBinaryDataImages::bypassdef_svgSize },
        { "check_svg", &QLBinaryDataImages::check_svg, &QLBinaryDataImages::check_svgSize },
        { "close_svg", &QLBinaryDataImages::close_svg, &QLBinaryDataImages::close_svgSize },
        { "closeDown_svg", &QLBinaryDataImages::closeDown_svg, &QLBinaryDataImages::closeDown_svgSize },
        { "close_off_svg", &QLBinaryDataImages::close_off_svg, &QLBinaryDataImages::close_off_svgSize },
        { "close_on_svg", &QLBinaryDataImages::close_on_svg, &QLBinaryDataImages::close_on_svgSize },
        { "densityonoffoff_svg", &QLBinaryDataImages::densityonoffoff_svg,
          &QLBinaryDataImages::densityonoffoff_svgSize },
        { "densityonoffon_svg", &QLBinaryDataImages::densityonoffon_svg, &QLBinaryDataImages::densityonoffon_svgSize },
        { "densityrandomizeon_svg", &QLBinaryDataImages::densityrandomizeon_svg,
          &QLBinaryDataImages::densityrandomizeon_svgSize },
        { "dicedef_svg", &QLBinaryDataImages::dicedef_svg, &QLBinaryDataImages::dicedef_svgSize },
        { "diceon_svg", &QLBinaryDataImages::diceon_svg, &QLBinaryDataImages::diceon_svgSize },
        { "dice_off_svg", &QLBinaryDataImages::dice_off_svg, &QLBinaryDataImages::dice_off_svgSize },
        { "dice_on_svg", &QLBinaryDataImages::dice_on_svg, &QLBinaryDataImages::dice_on_svgSize },
        { "TOLVANE2UI002_2_png", &QLBinaryDataImages::TOLVANE2UI002_2_png,
          &QLBinaryDataImages::TOLVANE2UI002_2_pngSize },
        { "draft_png", &QLBinaryDataImages::draft_png, &QLBinaryDataImages::draft_pngSize },
        { "test_png", &QLBinaryDataImages::test_png, &QLBinaryDataImages::test_pngSize },
        { "edit_off_svg", &QLBinaryDataImages::edit_off_svg, &QLBinaryDataImages::edit_off_svgSize },
        { "edit_on_svg", &QLBinaryDataImages::edit_on_svg, &QLBinaryDataImages::edit_on_svgSize },
        { "emailoff_svg", &QLBinaryDataImages::emailoff_svg, &QLBinaryDataImages::emailoff_svgSize },
        { "emailon_svg", &QLBinaryDataImages::emailon_svg, &QLBinaryDataImages::emailon_svgSize },
        { "fav_on_svg", &QLBinaryDataImages::fav_on_svg, &QLBinaryDataImages::fav_on_svgSize },
        { "favoritedefault51422188F99A6_svg", &QLBinaryDataImages::favoritedefault51422188F99A6_svg,
          &QLBinaryDataImages::favoritedefault51422188F99A6_svgSize },
        { "favoriteon5142218FF7D84_svg", &QLBinaryDataImages::favoriteon5142218FF7D84_svg,
          &QLBinaryDataImages::favoriteon5142218FF7D84_svgSize },
        { "feather7187556FDF8B8_svg", &QLBinaryDataImages::feather7187556FDF8B8_svg,
          &QLBinaryDataImages::feather7187556FDF8B8_svgSize },
        { "filteronoffon_svg", &QLBinaryDataImages::filteronoffon_svg, &QLBinaryDataImages::filteronoffon_svgSize },
        { "veltrace_logo_svg", &QLBinaryDataImages::veltrace_logo_svg, &QLBinaryDataImages::veltrace_logo_svgSize },
        { "flowSwitchOFF_svg", &QLBinaryDataImages::flowSwitchOFF_svg, &QLBinaryDataImages::flowSwitchOFF_svgSize },
        { "flowSwitchON_svg", &QLBinaryDataImages::flowSwitchON_svg, &QLBinaryDataImages::flowSwitchON_svgSize },
        { "forumoff_svg", &QLBinaryDataImages::forumoff_svg, &QLBinaryDataImages::forumoff_svgSize },
        { "forumon_svg", &QLBinaryDataImages::forumon_svg, &QLBinaryDataImages::forumon_svgSize },
        { "forwarddef_svg", &QLBinaryDataImages::forwarddef_svg, &QLBinaryDataImages::forwarddef_svgSize },
        { "forwardon_svg", &QLBinaryDataImages::forwardon_svg, &QLBinaryDataImages::forwardon_svgSize },
        { "geardef_svg", &QLBinaryDataImages::geardef_svg, &QLBinaryDataImages::geardef_svgSize },
        { "gearon_svg", &QLBinaryDataImages::gearon_svg, &QLBinaryDataImages::gearon_svgSize },
        { "infinity_off_svg", &QLBinaryDataImages::infinity_off_svg, &QLBinaryDataImages::infinity_off_svgSize },
        { "infinity_on_svg", &QLBinaryDataImages::infinity_on_svg, &QLBinaryDataImages::infinity_on_svgSize },
        { "infodef_svg", &QLBinaryDataImages::infodef_svg, &QLBinaryDataImages::infodef_svgSize },
        { "infoon_svg", &QLBinaryDataImages::infoon_svg, &QLBinaryDataImages::infoon_svgSize },
        { "instantclicked_svg", &QLBinaryDataImages::instantclicked_svg, &QLBinaryDataImages::instantclicked_svgSize },
        { "instantdef_svg", &QLBinaryDataImages::instantdef_svg, &QLBinaryDataImages::instantdef_svgSize },
        { "library_clear_off_svg", &QLBinaryDataImages::library_clear_off_svg,
          &QLBinaryDataImages::library_clear_off_svgSize },
        { "library_clear_on_svg", &QLBinaryDataImages::library_clear_on_svg,
          &QLBinaryDataImages::library_clear_on_svgSize },
        { "lockdef_svg", &QLBinaryDataImages::lockdef_svg, &QLBinaryDataImages::lockdef_svgSize },
        { "lockon_svg", &QLBinaryDataImages::lockon_svg, &QLBinaryDataImages::lockon_svgSize },
        { "lockwhite_svg", &QLBinaryDataImages::lockwhite_svg, &QLBinaryDataImages::lockwhite_svgSize },
        { "logo_svg", &QLBinaryDataImages::logo_svg, &QLBinaryDataImages::logo_svgSize },
        { "logo_notext_svg", &QLBinaryDataImages::logo_notext_svg, &QLBinaryDataImages::logo_notext_svgSize },
        { "menudotsdefault23037048F99A6_svg", &QLBinaryDataImages::menudotsdefault23037048F99A6_svg,
          &QLBinaryDataImages::menudotsdefault23037048F99A6_svgSize },
        { "menu_on_svg", &QLBinaryDataImages::menu_on_svg, &QLBinaryDataImages::menu_on_svgSize },
        { "midiclicked_svg", &QLBinaryDataImages::midiclicked_svg, &QLBinaryDataImages::midiclicked_svgSize },
        { "mididefault_svg", &QLBinaryDataImages::mididefault_svg, &QLBinaryDataImages::mididefault_svgSize },
        { "mute_off_svg", &QLBinaryDataImages::mute_off_svg, &QLBinaryDataImages::mute_off_svgSize },
        { "mute_on_svg", &QLBinaryDataImages::mute_on_svg, &QLBinaryDataImages::mute_on_svgSize },
        { "nounback15486778F99A61_svg", &QLBinaryDataImages::nounback15486778F99A61_svg,
          &QLBinaryDataImages::nounback15486778F99A61_svgSize },
        { "nounback15486778F99A6_svg", &QLBinaryDataImages::nounback15486778F99A6_svg,
          &QLBinaryDataImages::nounback15486778F99A6_svgSize },
        { "nounback1548677FFFFFF1_svg", &QLBinaryDataImages::nounback1548677FFFFFF1_svg,
          &QLBinaryDataImages::nounback1548677FFFFFF1_svgSize },
        { "nounback1548677FFFFFF_svg", &QLBinaryDataImages::nounback1548677FFFFFF_svg,
          &QLBinaryDataImages::nounback1548677FFFFFF_svgSize },
        { "nounmenudotson2303704FFFFFF_svg", &QLBinaryDataImages::nounmenudotson2303704FFFFFF_svg,
          &QLBinaryDataImages::nounmenudotson2303704FFFFFF_svgSize },
        { "nounstop4286312BE07D_svg", &QLBinaryDataImages::nounstop4286312BE07D_svg,
          &QLBinaryDataImages::nounstop4286312BE07D_svgSize },
        { "pdfoff_svg", &QLBinaryDataImages::pdfoff_svg, &QLBinaryDataImages::pdfoff_svgSize },
        { "pdfon_svg", &QLBinaryDataImages::pdfon_svg, &QLBinaryDataImages::pdfon_svgSize },
        { "pingpongdef_svg", &QLBinaryDataImages::pingpongdef_svg, &QLBinaryDataImages::pingpongdef_svgSize },
        { "pingpongon_svg", &QLBinaryDataImages::pingpongon_svg, &QLBinaryDataImages::pingpongon_svgSize },
        { "playSYNC4286312BE07D_svg", &QLBinaryDataImages::playSYNC4286312BE07D_svg,
          &QLBinaryDataImages::playSYNC4286312BE07D_svgSize },
        { "pointer_down_svg", &QLBinaryDataImages::pointer_down_svg, &QLBinaryDataImages::pointer_down_svgSize },
        { "pointer_left_on_svg", &QLBinaryDataImages::pointer_left_on_svg,
          &QLBinaryDataImages::pointer_left_on_svgSize },
        { "pointer_right_on_svg", &QLBinaryDataImages::pointer_right_on_svg,
          &QLBinaryDataImages::pointer_right_on_svgSize },
        { "redodef_svg", &QLBinaryDataImages::redodef_svg, &QLBinaryDataImages::redodef_svgSize },
        { "redo_on_svg", &QLBinaryDataImages::redo_on_svg, &QLBinaryDataImages::redo_on_svgSize },
        { "remixdef_svg", &QLBinaryDataImages::remixdef_svg, &QLBinaryDataImages::remixdef_svgSize },
        { "remixon_svg", &QLBinaryDataImages::remixon_svg, &QLBinaryDataImages::remixon_svgSize },
        { "resetclicked_svg", &QLBinaryDataImages::resetclicked_svg, &QLBinaryDataImages::resetclicked_svgSize },
        { "resetdef_svg", &QLBinaryDataImages::resetdef_svg, &QLBinaryDataImages::resetdef_svgSize },
        { "reset_on_svg", &QLBinaryDataImages::reset_on_svg, &QLBinaryDataImages::reset_on_svgSize },
        { "reset_sequence_on_svg", &QLBinaryDataImages::reset_sequence_on_svg,
          &QLBinaryDataImages::reset_sequence_on_svgSize },
        { "save_default_svg", &QLBinaryDataImages::save_default_svg, &QLBinaryDataImages::save_default_svgSize },
        { "saveclicked_svg", &QLBinaryDataImages::saveclicked_svg, &QLBinaryDataImages::saveclicked_svgSize },
        { "save_on_svg", &QLBinaryDataImages::save_on_svg, &QLBinaryDataImages::save_on_svgSize },
        { "smooth_svg", &QLBinaryDataImages::smooth_svg, &QLBinaryDataImages::smooth_svgSize },
        { "support__off_svg", &QLBinaryDataImages::support__off_svg, &QLBinaryDataImages::support__off_svgSize },
        { "support_on_svg", &QLBinaryDataImages::support_on_svg, &QLBinaryDataImages::support_on_svgSize },
        { "trash_off_svg", &QLBinaryDataImages::trash_off_svg, &QLBinaryDataImages::trash_off_svgSize },
        { "trash_on_svg", &QLBinaryDataImages::trash_on_svg, &QLBinaryDataImages::trash_on_svgSize },
        { "undodefault_svg", &QLBinaryDataImages::undodefault_svg, &QLBinaryDataImages::undodefault_svgSize },
        { "undo_on_svg", &QLBinaryDataImages::undo_on_svg, &QLBinaryDataImages::undo_on_svgSize },
        { "warning_svg", &QLBinaryDataImages::warning_svg, &QLBinaryDataImages::warning_svgSize },
        { "weboff_svg", &QLBinaryDataImages::weboff_svg, &QLBinaryDataImages::weboff_svgSize },
        { "webon_svg", &QLBinaryDataImages::webon_svg, &QLBinaryDataImages::webon_svgSize },
        { "wet_svg", &QLBinaryDataImages::wet_svg, &QLBinaryDataImages::wet_svgSize },
        { "youtube__on_svg", &QLBinaryDataImages::youtube__on_svg, &QLBinaryDataImages::youtube__on_svgSize },
        { "youtubeoff_svg", &QLBinaryDataImages::youtubeoff_svg, &QLBinaryDataImages::youtubeoff_svgSize },
    };

    // Turns a resource name into the key that QLImageCache uses. It cuts four characters without
    // looking at them, which fits because "_svg" and "_png" are equally long: "warning_svg" gives
    // "warning". In "Quenlark_Logo_8f99a6__svg" the first of the two last underscores stays,
    // giving "Quenlark_Logo_8f99a6_". Pass only full resource names: a key put through again would
    // lose real letters, "warning" becoming "war".
    juce::String keyOf (const juce::String& resourceName)
    {
        return resourceName.dropLastCharacters (4);
    }

    /** Every visible colour a drawable paints with: fills and strokes of its shapes, text colours. */
    void collectColours (const juce::Component& component, std::set<juce::uint32>& colours)
    {
        // Only shapes and texts have colours of their own to report. A group such as a
        // DrawableComposite matches neither branch and adds just what its children hold, found by
        // the recursion at the end.
        if (const auto* shape = dynamic_cast<const juce::DrawableShape*> (&component))
        {
            // A shape without a stroke keeps the framework's default stroke colour, unpainted.
            const auto fill = shape->getFill();
            const auto stroke = shape->getStrokeFill();

            // Gradients and image fills have no single colour and are passed over, so the set says
            // nothing about them. An SVG fill of none comes through as a fully transparent colour,
            // and the alpha test keeps it out.
            if (fill.isColour() && fill.colour.getAlpha() > 0)
                colours.insert (fill.colour.getARGB());

            if (shape->getStrokeType().getStrokeThickness() > 0.0f && stroke.isColour() && stroke.colour.getAlpha() > 0)
                colours.insert (stroke.colour.getARGB());
        }
        else if (const auto* text = dynamic_cast<const juce::DrawableText*> (&component))
        {
            colours.insert (text->getColour().getARGB());
        }

        // Drawables are components, so nested groups are reached through the ordinary child list,
        // to any depth.
        for (const auto* child : component.getChildren())
            collectColours (*child, colours);
    }

    // The set folds repeated colours into one entry and keeps alpha as part of the value, so a
    // half-transparent fill of the same red, green and blue counts as a second colour. A drawable
    // that paints nothing gives an empty set.
    std::set<juce::uint32> coloursOf (const juce::Drawable& drawable)
    {
        std::set<juce::uint32> colours;
        collectColours (drawable, colours);
        return colours;
    }

    /** The drawable fitted into a transparent image of its own proportions whose longer side is size.
        Empty bounds draw nothing: fitting them would need a singular transform. */
    juce::Image render (const juce::Drawable& drawable, int size = 64)
    {
        const auto bounds = drawable.getDrawableBounds();
        // Empty bounds take an aspect of 1, which avoids dividing by a zero height and gives a
        // blank square. Bounds of 40 x 20 give 2 and an image of 64 x 32; bounds of 20 x 40 give
        // 0.5 and 32 x 64.
        const auto aspect = bounds.isEmpty() ? 1.0f : bounds.getWidth() / bounds.getHeight();
        // For very flat or narrow pictures the shorter side could round to 0, and an image needs
        // at least one pixel each way: at an aspect of 0.005, 64 * 0.005 = 0.32 rounds to 0 and is
        // raised to 1.
        const auto width = aspect >= 1.0f ? size : juce::jmax (1, juce::roundToInt ((float) size * aspect));
        const auto height = aspect >= 1.0f ? juce::jmax (1, juce::roundToInt ((float) size / aspect)) : size;
        // Cleared to transparent, so alpha tells painted pixels from untouched ones; countPixels
        // relies on that.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);

        if (! bounds.isEmpty())
            drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);

        return image;
    }

    /** Pixels at least three-quarters opaque, and how many of them have this colour (within the rounding
        of premultiplied edges). */
    std::pair<int, int> countPixels (const juce::Image& image, juce::Colour colour)
    {
        int solid = 0, matching = 0;
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
        // ARGB images store colours multiplied by their alpha, and dividing it out again can be
        // off by a few steps. A wanted 0x31 = 49 therefore accepts 45 to 53.
        const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 4; };

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = bits.getPixelColour (x, y);

                // 192 of 255 is about three-quarters. Fainter edge pixels are left out of both
                // counts, since the less alpha a pixel has, the coarser its recovered colour gets.
                if (pixel.getAlpha() < 192)
                    continue;

                // Counted before the colour test, so matching can't exceed solid, and the two
                // being equal means that every counted pixel has the colour. Two zeros are equal
                // as well, so callers have to check solid on its own.
                ++solid;

                if (near (pixel.getRed(), colour.getRed()) && near (pixel.getGreen(), colour.getGreen())
                    && near (pixel.getBlue(), colour.getBlue()))
                    ++matching;
            }

        return { solid, matching };
    }

    // Strict comparison with no tolerance, suited to images that render made in the same way. The
    // size test comes first because the loops run over the area of a only: whatever b holds beyond
    // it would go unnoticed. Two pictures rendered to different proportions thus count as
    // different before a pixel is read.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
} // namespace

//==============================================================================
TEST (ImageResources, NamesAreTheGroupsInOrder)
{
    // Fatal on a mismatch, since the loop reads expectedNames with the group's own index and a
    // longer group would run past its end.
    ASSERT_EQ (QLBinaryDataImages::namedResourceListSize, (int) std::size (expectedNames));

    int svg = 0, png = 0;

    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
    {
        const juce::String name (QLBinaryDataImages::namedResourceList[i]);
        EXPECT_EQ (name, juce::String (expectedNames[i])) << "index " << i;
        // The two totals count by suffix: 144 + 3 = 147 entries. Adding or removing an image
        // changes one of them as well as expectedNames.
        svg += name.endsWith ("_svg") ? 1 : 0;
        png += name.endsWith ("_png") ? 1 : 0;
    }

    EXPECT_EQ (svg, 144);
    EXPECT_EQ (png, 3);
    // The list carries a null after its last name, so code that walks it without the size can stop
    // there. The index equal to the size is therefore a valid one to read.
    EXPECT_EQ (QLBinaryDataImages::namedResourceList[QLBinaryDataImages::namedResourceListSize], nullptr);
}

TEST (ImageResources, FileNamesGiveTheNamesByTheRule)
{
    // originalFilenames runs parallel to namedResourceList, so each file name has to produce the
    // resource name at its own index. As an example, "VT2-Density_9ccdff.svg" has to give
    // "VT2Density_9ccdff_svg": the hyphen is dropped and the dot turns into an underscore.
    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
        EXPECT_EQ (QLNamedResourceGroup::makeResourceName (QLBinaryDataImages::originalFilenames[i]),
                   juce::String (QLBinaryDataImages::namedResourceList[i]))
            << QLBinaryDataImages::originalFilenames[i];
}

TEST (ImageResources, PickerIconsKeepTheirFileNames)
{
    // The effect-algorithm picker finds its icons by these file names.
    const std::pair<const char*, const char*> cases[] = {
        { "VT2-Density_9ccdff.svg", "VT2Density_9ccdff_svg" },
        { "VT2-Drive_ffb1b1.svg", "VT2Drive_ffb1b1_svg" },
        { "VT2-Crush_ffd9b1.svg", "VT2Crush_ffd9b1_svg" },
        { "VT2-Comb_9cffdd.svg", "VT2Comb_9cffdd_svg" },
        { "LoFi.svg", "LoFi_svg" },
        { "EffectNone.svg", "EffectNone_svg" },
    };

    for (const auto& [fileName, resourceName] : cases)
    {
        // Looks up in the opposite direction to the rule test, from the resource name back to the
        // file name. The hyphen can't be worked out from the resource name, so the file name has
        // to be stored with the image.
        const auto* original = QLBinaryDataImages::getNamedResourceOriginalFilename (resourceName);
        ASSERT_NE (original, nullptr) << resourceName;
        EXPECT_STREQ (original, fileName);
    }
}

TEST (ImageResources, NamedArraysAreTheTablesEntries)
{
    ASSERT_EQ ((int) std::size (namedArrays), QLBinaryDataImages::namedResourceListSize);

    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
    {
        const auto& named = namedArrays[i];
        EXPECT_STREQ (named.name, QLBinaryDataImages::namedResourceList[i]);
        // EXPECT_EQ on two char pointers compares addresses, not text. The named variable and the
        // table entry must therefore lead to the very same bytes; a second copy with equal content
        // would fail.
        EXPECT_EQ (*named.data, QLBinaryDataImages::resourceData[i]) << named.name;
        EXPECT_EQ (*named.size, QLBinaryDataImages::resourceSizes[i]) << named.name;
        EXPECT_GT (*named.size, 0) << named.name;

        int size = 0;
        // The third way to an image, by name, has to give the same address and size as the other
        // two. The lookup fills size, so it must run before size is checked.
        EXPECT_EQ (QLBinaryDataImages::getNamedResource (named.name, size), *named.data) << named.name;
        EXPECT_EQ (size, *named.size) << named.name;
    }
}

TEST (ImageResources, LookupEdgeCases)
{
    // 99 is a marker that no failed lookup should leave behind: the checks show that a miss sets
    // the size to 0 and doesn't just return null, so a caller that reads only the size sees no
    // bytes.
    int size = 99;
    EXPECT_EQ (QLBinaryDataImages::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    size = 99;
    EXPECT_EQ (QLBinaryDataImages::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_EQ (QLBinaryDataImages::getNamedResource ("warning_svg", size), QLBinaryDataImages::warning_svg);
    EXPECT_EQ (size, QLBinaryDataImages::warning_svgSize);
    // The text is built from the size and not by looking for a terminator, so this also shows that
    // the returned length reaches far enough to cover the svg tag.
    EXPECT_TRUE (juce::String::fromUTF8 (QLBinaryDataImages::warning_svg, size).contains ("<svg"));

    // "warning" is the key for the image cache, not a resource name. This lookup doesn't add the
    // suffix by itself, so the two kinds of name can't be swapped.
    size = 99;
    EXPECT_EQ (QLBinaryDataImages::getNamedResource ("warning", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ImageResources, PngPicturesAreRealPngs)
{
    for (const auto* name : { "TOLVANE2UI002_2_png", "draft_png", "test_png" })
    {
        int size = 0;
        const auto* data = QLBinaryDataImages::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        // Data that can't be decoded gives a null image, whose width is 0. Asking for more than 8
        // pixels rejects that and tiny placeholder pictures too.
        EXPECT_GT (juce::ImageFileFormat::loadFrom (data, (size_t) size).getWidth(), 8) << name;
    }
}

//==============================================================================
class ImageCacheTest : public qltest::MessageThreadTest
{
};

TEST_F (ImageCacheTest, EveryImageDecodesWithBounds)
{
    for (const auto* name : expectedNames)
    {
        // The names carry a suffix and the cache wants keys, hence keyOf. The three PNGs take the
        // same route as the SVGs, so both kinds have to come back as drawables.
        auto* drawable = QLImageCache::getDrawable (keyOf (name));
        ASSERT_NE (drawable, nullptr) << name;
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;
    }
}

TEST_F (ImageCacheTest, KeysDropTheSuffixAndKeepTheirCase)
{
    // The counter is shared by everything in the process that uses the cache, so its absolute
    // value can depend on what ran before. Only the difference from here on is tested.
    const auto missesBefore = QLImageCache::getNumMisses();

    auto* warning = QLImageCache::getDrawable ("warning");
    ASSERT_NE (warning, nullptr);
    // A second request returns the same object and not a copy. Whoever recolours or otherwise
    // changes what getDrawable returns therefore changes it for other users of the key.
    EXPECT_EQ (QLImageCache::getDrawable ("warning"), warning);
    EXPECT_EQ (QLImageCache::getNumMisses(), missesBefore);

    // The popup look's scroll arrows are drawn as paths: their images are not embedded.
    const char* const absent[] = { "warning_svg", "Warning", "", "pointer_down_off", "pointer_down_on" };

    for (const auto* key : absent)
        EXPECT_EQ (QLImageCache::getDrawable (key), nullptr) << key;

    // Each of the five failed keys adds one miss, the empty one included, while the two successful
    // lookups above added none. The keys cover a suffix left on, wrong case, no text and images
    // that aren't in the group.
    EXPECT_EQ (QLImageCache::getNumMisses(), missesBefore + (int) std::size (absent));
}

TEST_F (ImageCacheTest, NamedDrawablesAreOwnObjectsInOrder)
{
    auto& cache = QLImageCache::getInstance();
    ASSERT_EQ (QLImageCache::numNamedDrawables, (int) std::size (expectedMemberKeys));
    // Collects the addresses so that insert() reports a repeat. This matters for keys listed more
    // than once: "resetdef" stands at 71, 73 and 74 and must give three separate drawables.
    std::set<const juce::Drawable*> seen;

    for (int i = 0; i < QLImageCache::numNamedDrawables; ++i)
    {
        // The key is settled first because the next lines use the expected key to fetch the map's
        // picture; with a shifted list they would compare unrelated images and bury the real cause
        // under follow-on errors.
        ASSERT_STREQ (QLImageCache::getNamedDrawableKey (i), expectedMemberKeys[i]) << "index " << i;
        auto* named = cache.getNamedDrawable (i);
        auto* mapped = QLImageCache::getDrawable (expectedMemberKeys[i]);
        ASSERT_NE (named, nullptr) << expectedMemberKeys[i];
        ASSERT_NE (mapped, nullptr) << expectedMemberKeys[i];
        // A named drawable is a separate object from the one in the map. A Drawable is a
        // component, and a component can have only one parent, so with a shared object adding it
        // in one place would take it away from another, and a recolour would show in both.
        EXPECT_NE (named, mapped) << expectedMemberKeys[i];
        EXPECT_TRUE (seen.insert (named).second) << expectedMemberKeys[i] << " shares an object";
        EXPECT_EQ (named->getDrawableBounds(), mapped->getDrawableBounds()) << expectedMemberKeys[i];
    }

    // Valid indices run from 0 to numNamedDrawables - 1, which is 88 with the 89 keys listed here.
    // The values just outside have to give null, so a caller that overruns gets something it can
    // test for.
    EXPECT_EQ (QLImageCache::getNamedDrawableKey (-1), nullptr);
    EXPECT_EQ (QLImageCache::getNamedDrawableKey (QLImageCache::numNamedDrawables), nullptr);
    EXPECT_EQ (cache.getNamedDrawable (QLImageCache::numNamedDrawables), nullptr);
}

TEST_F (ImageCacheTest, MembersAreTheIndexedDrawables)
{
    auto& cache = QLImageCache::getInstance();
    // Ties members to their index in expectedMemberKeys. The picks include both ends, 0 and 88,
    // and the keys that occur more than once: 12 and 67 for diceon, 37 and 39 for infinity_on, and
    // 71, 73 and 74 for resetdef. Comparing pictures couldn't tell such twins apart, so addresses
    // are compared. A member inserted in the middle moves the later indices, and these numbers
    // have to follow.
    const std::pair<const juce::Drawable*, int> cases[] = {
        { cache.backdef.get(), 0 },      { cache.tolvaneComplexitySliderBackgroundOn.get(), 9 },
        { cache.diceon.get(), 12 },      { cache.infinityOn.get(), 37 },
        { cache.infinityOn2.get(), 39 }, { cache.quenlarkLogo8f99a6.get(), 49 },
        { cache.diceon2.get(), 67 },     { cache.resetdef.get(), 71 },
        { cache.resetdef2.get(), 73 },   { cache.resetdef3.get(), 74 },
        { cache.youtubeOn.get(), 88 },
    };

    for (const auto& [member, index] : cases)
        EXPECT_EQ (member, cache.getNamedDrawable (index)) << "index " << index;
}

TEST_F (ImageCacheTest, NamedDiceShowsTheMapsPicture)
{
    auto& cache = QLImageCache::getInstance();
    auto* mapped = QLImageCache::getDrawable ("diceon");
    ASSERT_NE (mapped, nullptr);
    ASSERT_NE (cache.diceon, nullptr);
    EXPECT_NE (cache.diceon.get(), mapped);
    // Both members are built from the key "diceon" but have to stay separate objects, so that a
    // change to one leaves the other alone.
    EXPECT_NE (cache.diceon.get(), cache.diceon2.get());

    // All three are rendered by the same function at the same size, so identical sources give
    // identical pixels and the exact comparison is fair.
    const auto picture = render (*mapped);
    EXPECT_TRUE (samePixels (render (*cache.diceon), picture));
    EXPECT_TRUE (samePixels (render (*cache.diceon2), picture));
    // Two blank images would also be equal, so the picture must show this colour on more than 50
    // pixels.
    EXPECT_GT (countPixels (picture, juce::Colour (0xFFFDF9BCu)).second, 50);
}

TEST_F (ImageCacheTest, OnAndOffStatesDiffer)
{
    // Each pair names two cache keys whose pictures must differ. The names follow no single
    // scheme: some end in def and on, others in clicked or Down, and densityonoffoff is paired
    // with filteronoffon, its neighbour in expectedMemberKeys. One name can't be derived from the
    // other, so each pair is written out.
    const std::pair<const char*, const char*> pairs[] = {
        { "BPOFF", "BPON" },
        { "HPOFF", "HPON" },
        { "LPOFF", "LPON" },
        { "SINEOFF", "SINEON" },
        { "SQUAREOFF", "SQUAREON" },
        { "geardef", "gearon" },
        { "lockdef", "lockon" },
        { "infinity_off", "infinity_on" },
        { "dicedef", "diceon" },
        { "backdef", "backon" },
        { "forwarddef", "forwardon" },
        { "pingpongdef", "pingpongon" },
        { "bypassdef", "bypassclicked" },
        { "close", "closeDown" },
        { "mute_off", "mute_on" },
        { "mididefault", "midiclicked" },
        { "remixdef", "remixon" },
        { "resetdef", "reset_on" },
        { "instantdef", "instantclicked" },
        { "save_default", "save_on" },
        { "trash_off", "trash_on" },
        { "edit_off", "edit_on" },
        { "library_clear_off", "library_clear_on" },
        { "disintegrate", "disintegrate_on" },
        { "grow", "grow_on" },
        { "LeftArrow_OFF", "LeftArrow_ON" },
        { "RightArrow_OFF", "RightArrow_ON" },
        { "flowSwitchOFF", "flowSwitchON" },
        { "favoritedefault51422188F99A6", "favoriteon5142218FF7D84" },
        { "Distortion_1__Off", "Distortion_1__On" },
        { "Distortion_2__Off", "Distortion_2__On" },
        { "Tolvane_complexity_slider_background_off", "Tolvane_complexity_slider_background_on" },
        { "playSYNC4286312BE07D", "nounstop4286312BE07D" },
        { "infodef", "infoon" },
        { "pdfoff", "pdfon" },
        { "emailoff", "emailon" },
        { "forumoff", "forumon" },
        { "weboff", "webon" },
        { "support__off", "support_on" },
        { "youtubeoff", "youtube__on" },
        { "menudotsdefault23037048F99A6", "menu_on" },
        { "densityonoffoff", "filteronoffon" },
    };

    for (const auto& [off, on] : pairs)
    {
        auto* offImage = QLImageCache::getDrawable (off);
        auto* onImage = QLImageCache::getDrawable (on);
        ASSERT_NE (offImage, nullptr) << off;
        ASSERT_NE (onImage, nullptr) << on;
        // One differing pixel is enough, and so is a different size of the rendered image, as that
        // follows the proportions of the picture. The test proves that the two states aren't the
        // same picture twice, not that the change is easy to see.
        EXPECT_FALSE (samePixels (render (*offImage), render (*onImage))) << off << " / " << on;
    }
}

TEST_F (ImageCacheTest, RecolourableIconsHoldOnlyTheirSourceColour)
{
    // Full resource names, suffix included, because they go to getNamedResource and not to the
    // cache. The second value is the exact colour the icon must hold, alpha included: a redrawn
    // icon with even a slightly different shade, or with a second one, fails below.
    const std::pair<const char*, juce::uint32> cases[] = {
        { "SequencerModeMenu_svg", 0xFF313646 },
        { "SequencerModeFlow_svg", 0xFF313646 },
        { "SequencerModeGated_svg", 0xFF313646 },
        { "SequencerModeDraw_svg", 0xFF313646 },
        { "SequencerModeBinary_svg", 0xFF313646 },
        { "SequencerModeSnake_svg", 0xFF313646 },
        { "EffectAdd_svg", 0xFF313646 },
        { "EffectNone_svg", 0xFF313646 },
        { "DrawShapePin_svg", 0xFF313646 },
        { "Freeze_svg", 0xFF313646 },
        { "SequencerExpand_svg", 0xFF313646 },
        { "PresetNameDice_svg", 0xFF313646 },
        { "VT2Density_9ccdff_svg", 0xFF010101 },
        { "VT2Drive_ffb1b1_svg", 0xFF010101 },
        { "VT2Crush_ffd9b1_svg", 0xFF010101 },
        { "LoFi_svg", 0xFF010101 },
        { "VT2Comb_9cffdd_svg", 0xFF070808 },
        { "undodefault_svg", 0xFFB6C1CF },
        { "redodef_svg", 0xFFB6C1CF },
    };
    // Far from each source colour, well beyond the tolerance of 4 in countPixels: its green is
    // 224, while the nearest source has 193. No pixel can therefore count for both the old and the
    // new colour.
    const juce::Colour replacement (0xFF20E040u);

    for (const auto& [name, argb] : cases)
    {
        // Parsed straight from the resource, as the panels that recolour them do.
        int size = 0;
        const auto* data = QLBinaryDataImages::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        // Each case gets a drawable of its own, so the recolouring below doesn't touch the shared
        // ones that the cache hands out.
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (drawable, nullptr) << name;

        const juce::Colour source (argb);
        // Comparing with a set of exactly one value checks two things: the source colour is there
        // and nothing else is. replaceColour changes only exact matches, so a second shade would
        // stay behind unchanged after a recolour.
        EXPECT_EQ (coloursOf (*drawable), std::set<juce::uint32> { argb }) << name;

        // The set above can't see gradients or embedded pictures, so the rendered result is
        // checked as well; both have to agree that there is one colour.
        const auto [solid, matching] = countPixels (render (*drawable), source);
        // Guards the next check, which would also hold for an empty picture with 0 of 0.
        EXPECT_GT (solid, 30) << name;
        EXPECT_EQ (matching, solid) << name;

        // The result tells whether a colour was found and changed; a false here means that the
        // source colour given in the table isn't what the icon paints with.
        EXPECT_TRUE (drawable->replaceColour (source, replacement)) << name;
        EXPECT_EQ (coloursOf (*drawable), std::set<juce::uint32> { replacement.getARGB() }) << name;

        const auto after = render (*drawable);
        // Recolouring must not change shape or opacity, so the number of solid pixels has to be
        // what it was before, and all of them must be in the new colour. With 900 solid pixels
        // before, the expected pair is 900 and 900.
        EXPECT_EQ (countPixels (after, replacement), std::make_pair (solid, solid)) << name;
        EXPECT_EQ (countPixels (after, source).second, 0) << name;
    }
}

TEST_F (ImageCacheTest, EveryImageDrawsInItsBox)
{
    // A sheet of every image fitted into its cell; with VELTRACE_CONTACT_SHEET set it is also written
    // there as a PNG to look at.
    constexpr int columns = 8, cell = 96, label = 14;
    // Rounds up so that a partly filled last row still gets its space: (147 + 7) / 8 = 19 rows,
    // where plain division would give 18 and cut off the last three images.
    const int rows = (QLBinaryDataImages::namedResourceListSize + columns - 1) / columns;
    // Each row is the cell plus the strip for its name, 96 + 14 = 110 pixels, so 19 rows make an
    // image of 768 x 2090.
    juce::Image sheet (juce::Image::ARGB, columns * cell, rows * (cell + label), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xFF2B2E3Au));
    g.setFont (getRegularFont (10.0f));

    for (int i = 0; i < QLBinaryDataImages::namedResourceListSize; ++i)
    {
        const juce::String name (QLBinaryDataImages::namedResourceList[i]);
        auto* drawable = QLImageCache::getDrawable (keyOf (name));
        ASSERT_NE (drawable, nullptr) << name;

        // Filled left to right, then down: image 10 is in column 2 of row 1 and starts at x = 192,
        // y = 110.
        const auto x = (float) ((i % columns) * cell), y = (float) ((i / columns) * (cell + label));
        // A margin of 16 at each side leaves a 64 x 64 box, from 12 to 76 below the cell's top,
        // clear of the name, which starts at 84. The picture keeps its proportions inside it.
        drawable->drawWithin (g, { x + 16.0f, y + 12.0f, (float) cell - 32.0f, (float) cell - 32.0f },
                              juce::RectanglePlacement::centred, 1.0f);
        g.setColour (juce::Colour (0xFFE5E5E6u));
        // One line, which may be squeezed to half its width; long keys such as those of the slider
        // backgrounds need that in the 92 pixels available.
        g.drawFittedText (keyOf (name), (int) x + 2, (int) y + cell - 12, cell - 4, label, juce::Justification::centred,
                          1, 0.5f);

        // Rendered again on its own, because the sheet has an opaque background and its pixels
        // would all count as solid. The default colour is only a filler: the matching count is
        // ignored and just the number of solid pixels is used. The larger size of 192 gives thin
        // line icons more fully covered pixels to get past 100.
        EXPECT_GT (countPixels (render (*drawable, 192), {}).first, 100) << name << " draws almost nothing";
    }

    // Without the variable nothing is written, so an ordinary run leaves no file behind.
    if (const auto* target = std::getenv ("VELTRACE_CONTACT_SHEET"))
    {
        juce::File file (juce::String::fromUTF8 (target));
        // FileOutputStream opens an existing file at its end, so without this a new sheet would be
        // appended after the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }
}
