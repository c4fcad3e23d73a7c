/*
 * Builds the preset library's controls, switches them between browsing and saving, and lays them
 * out from the panel's size. Clicks arrive in buttonClicked, which runs save or proposeName or
 * opens a library dialog. The saveMode flag steers both the clicks and the layout, so
 * showSaveControls sets it before it calls resized. A save under an existing name first goes
 * through a popup, whose answer may arrive after the panel is gone.
 */
#include "ui/panels/QLLibraryPanel.h"

#include "core/QLManager.h"
#include "presets/QLLibraryManager.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLPopupController.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/panels/QLFileNameFilter.h"

#include <cmath>

namespace
{
    // Recolours a copy, so the shared cached image keeps its ink 0xFF313646. A null source gives
    // null.
    std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable* source, juce::Colour colour)
    {
        if (source == nullptr)
            return {};

        auto copy = source->createCopy();
        copy->replaceColour (juce::Colour (0xFF313646), colour);
        return copy;
    }

    // The id is also the tooltip key. The button stores just a pointer to the look, so the look
    // must outlive it or be detached first, as the destructor does.
    std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& id, const juce::String& text,
                                                      juce::LookAndFeel& look)
    {
        auto b = std::make_unique<juce::TextButton> (text);
        b->setComponentID (id);
        b->setLookAndFeel (&look);
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b->setTooltip (getTooltipText (id));
        return b;
    }
} // namespace

QLLibraryPanel::QLLibraryPanel (QLManager& m, QLLibraryManager& library)
    : manager (m)
    , libraryManager (library)
{
    saveLook.fontPercent = 28.75f;
    saveLook.fillOnColour = juce::Colour (0xFFABAA93);
    saveLook.fillOffColour = juce::Colour (0xFFFEF8B8);
    saveLook.outlineOnColour = juce::Colour (0xFFABAA93);
    saveLook.outlineOffColour = juce::Colour (0x00000000);
    saveLook.textOffColour = juce::Colour (0xFF373744);
    saveLook.textOnColour = juce::Colour (0xFFFDF9BC);
    saveLook.drawFill = true;
    saveLook.drawOutline = true;

    // No fontPercent here: it depends on the row height, so resized sets it.
    buttonLook.fillOnColour = juce::Colour (0xFF373743);
    buttonLook.fillOffColour = juce::Colour (0xFF373743);
    buttonLook.textOffColour = juce::Colour (0xFFE5E5E6);
    buttonLook.textOnColour = juce::Colour (0xFF8F99A6);
    buttonLook.drawFill = true;
    buttonLook.drawOutline = false;

    nameEditor = std::make_unique<juce::TextEditor>();
    nameEditor->setComponentID ("presetName");
    nameEditor->setMultiLine (false);
    nameEditor->setJustification (juce::Justification::centredLeft);
    nameEditor->setTextToShowWhenEmpty ("Preset Name...", juce::Colour (0xFF8F99A6));
    nameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF373743));
    nameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    nameEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    nameEditor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF45454F));
    nameEditor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFE5E5E6));
    nameEditor->setColour (juce::TextEditor::textColourId, juce::Colour (0xFFE5E5E6));
    {
        // The editor takes ownership through the true argument, hence the release. Typing "Bass/01
        // (wet)" leaves "Bass01 (wet)", as the slash is not among the allowed characters.
        auto filter = std::make_unique<QLFileNameFilter>();
        filter->allowedCharacters = " -_()";
        nameEditor->setInputFilter (filter.release(), true);
    }
    // saveButton is created further down, which is fine because the lambda first runs on a key
    // press. The click is posted rather than run inside the key handler.
    nameEditor->onReturnKey = [this] { saveButton->triggerClick(); };
    addAndMakeVisible (*nameEditor);

    diceButton = std::make_unique<QLDrawableButton>();
    diceButton->setComponentID ("Generate_Random_Word");
    diceButton->imageMarginPercent = 33;
    diceButton->imageScale = 1.265f;
    // Keeps a click on the dice from taking the keyboard focus.
    diceButton->setWantsKeyboardFocus (false);
    diceButton->setTooltip (getTooltipText ("Generate_Random_Word"));
    diceButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    {
        // The cached image is recoloured twice, once for the normal and once for the pressed
        // state.
        const auto* dice = QLImageCache::getDrawable ("PresetNameDice");
        diceNormal = recoloured (dice, juce::Colour (0xFFB6C1CF));
        diceDown = recoloured (dice, juce::Colour (0xFFFFFFFF));
        diceButton->setImages (diceNormal.get(), nullptr, diceDown.get());
    }
    diceButton->addListener (this);
    addAndMakeVisible (*diceButton);

    presetsList = std::make_unique<QLPresetsList> (libraryManager);
    addAndMakeVisible (*presetsList);

    saveButton = makeTextButton ("Save_Preset", "SAVE", saveLook);
    saveButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    saveButton->addListener (this);
    addAndMakeVisible (*saveButton);

    importButton = makeTextButton ("Import_Presets", "Import Presets", buttonLook);
    importButton->addListener (this);
    addAndMakeVisible (*importButton);

    exportButton = makeTextButton ("Export_Presets", "Backup & Export", buttonLook);
    exportButton->addListener (this);
    addAndMakeVisible (*exportButton);

    // Starts in browse mode, in step with saveMode being false. SAVE is disabled as well as
    // hidden, since a disabled button ignores triggered clicks.
    nameEditor->setVisible (false);
    diceButton->setVisible (false);
    saveButton->setVisible (false);
    saveButton->setEnabled (false);
}

QLLibraryPanel::~QLLibraryPanel()
{
    // The looks belong to this panel, not to the buttons. Member order already destroys the
    // buttons first, and detaching them here means that order need not be relied on.
    for (auto* b : { saveButton.get(), importButton.get(), exportButton.get() })
        b->setLookAndFeel (nullptr);
}

void QLLibraryPanel::showSaveControls (bool save)
{
    saveMode = save;
    nameEditor->setVisible (save);
    diceButton->setVisible (save);
    saveButton->setVisible (save);
    saveButton->setEnabled (save);

    // Replaces whatever was typed before, even when save mode was already on.
    if (save)
        nameEditor->setText (libraryManager.getLoadedPreset(), juce::dontSendNotification);

    // Called by hand because the panel's size has not changed, yet the list's area depends on the
    // mode.
    resized();
    repaint();

    // Focus can be taken only while showing, so a caller that wants the refresh and focus must
    // make the panel visible before this call.
    if (isShowing())
    {
        libraryManager.updatePresetList();

        if (save)
            nameEditor->grabKeyboardFocus();
        else
            presetsList->grabKeyboardFocus();
    }
}

void QLLibraryPanel::buttonClicked (juce::Button* button)
{
    if (button == saveButton.get())
    {
        // Checks the mode again, so a click that arrives after the switch to browsing does
        // nothing.
        if (saveMode)
            save();
    }
    else if (button == diceButton.get())
    {
        if (saveMode)
            proposeName();
    }
    else if (button == importButton.get())
    {
        libraryManager.openImportPresetsDialog();
    }
    else if (button == exportButton.get())
    {
        libraryManager.openExportPresetsDialog();
    }
}

void QLLibraryPanel::save()
{
    // Trimming comes first, so a name of spaces counts as empty and stray blanks cannot hide a
    // duplicate. The list is updated before the names are compared.
    const auto name = nameEditor->getText().trim();
    libraryManager.updatePresetList();

    // An empty name or a factory preset's name ends the save without a message.
    if (name.isEmpty() || libraryManager.isFactoryPreset (name))
        return;

    for (const auto& existing : libraryManager.getAllPresetNames())
    {
        // Blanks at the ends and case are ignored: "my lead" meets an existing "My Lead " and asks
        // first.
        if (existing.trim().equalsIgnoreCase (name))
        {
            // The callback can run after this method has returned. The safe pointer becomes null
            // if the panel is deleted meanwhile, and the name is captured by value, so later
            // typing does not alter what is saved. Only result 1 saves.
            juce::Component::SafePointer<QLLibraryPanel> self (this);
            manager.getPopupController().addPopupMessage (QLPopupType::presetNameExists, name,
                                                          [self, name] (int result)
                                                          {
                                                              if (result == 1 && self != nullptr)
                                                                  self->libraryManager.savePreset (name);
                                                          });
            // The decision now lies with the callback; going on would save without waiting for the
            // answer.
            return;
        }
    }

    libraryManager.savePreset (name);
}

void QLLibraryPanel::proposeName()
{
    // The generator receives the existing names as UTF-8 strings, and its result is read back as
    // UTF-8, so characters beyond ASCII survive both ways.
    std::vector<std::string> names;

    for (const auto& n : libraryManager.getAllPresetNames())
        names.push_back (n.toStdString());

    nameEditor->setText (juce::String::fromUTF8 (nameGenerator.generateName (names).c_str()),
                         juce::dontSendNotification);
    // Puts the caret behind the proposal, so the user can type on at once.
    nameEditor->grabKeyboardFocus();
    nameEditor->moveCaretToEnd();
}

void QLLibraryPanel::paint (juce::Graphics& g)
{
    // The corner radius grows with the height: 6.4 at 800.
    g.setColour (juce::Colour (0xFF373743));
    g.fillRoundedRectangle (backgroundArea.toFloat(), 0.008f * (float) getHeight());
}

void QLLibraryPanel::resized()
{
    // The worked numbers in this method assume 1000 by 800 in save mode. The bottom buttons are
    // placed first, then the name field, dice and SAVE from the top, and the list gets what is
    // left between them.
    const auto w = getWidth(), h = getHeight();
    const auto fw = (float) w, fh = (float) h;

    // 1. Row font.
    auto rowFont = fh * 17.25f / 702.72003f;
    // Keeps the font between 12 and 17.25: a height of 800 gives about 19.6 and is cut to 17.25,
    // while 400 gives about 9.8 and is raised to 12.
    rowFont = rowFont < 12.0f ? 12.0f : juce::jmin (rowFont, 17.25f);
    presetsList->rowFontHeight = rowFont;

    // Setting bounds calls resized only when the size changes, so a new font height alone would
    // not reach the rows. Before the first layout the bounds are empty and this is skipped.
    if (! presetsList->getBounds().isEmpty())
    {
        presetsList->resized();
        presetsList->getLeftList().updateContent();
        presetsList->getRightList().updateContent();
    }

    // 2.-4. Margins and row heights.
    const auto margin = juce::jmax (6, juce::roundToInt (0.015f * fh));
    // In the example the margin is 12, side 50, innerW 900, innerH 776 and rowH 56. The jmax calls
    // keep a tiny panel from giving negative sizes.
    const auto side = juce::roundToInt (0.049999997f * fw);
    const auto innerW = juce::jmax (0, w - 2 * side);
    const auto innerH = juce::jmax (0, h - 2 * margin);
    const auto saveBase = juce::jlimit (30, 44, juce::roundToInt (0.052990597f * fh));
    const auto rowH = juce::jlimit (48, 60, juce::roundToInt (0.07f * fh));
    buttonLook.fontPercent = 100.0f * rowFont / (float) rowH;

    // 5.-6. Import and Export, side by side or stacked.
    const auto font = getExtraBoldFont (rowFont, 0.1f);
    // Both buttons are sized for the wider of the two texts.
    const auto textW = juce::jmax ((int) std::ceil (font.getStringWidthFloat (importButton->getButtonText())),
                                   (int) std::ceil (font.getStringWidthFloat (exportButton->getButtonText())));
    // Allows 24 pixels beyond the text for each button; when both do not fit side by side, they
    // are stacked.
    const auto needed = 2 * textW + 48;
    const auto stacked = needed > innerW;
    const auto block = juce::jmin (innerH, stacked ? 2 * rowH : rowH);
    auto remaining = innerH - block;
    // With one row, 776 - 56 leaves 720 and the buttons start at 732.
    const auto blockTop = remaining + margin;

    if (stacked)
    {
        const auto bw = juce::jmin (textW + 24, innerW);
        const auto x = (innerW - bw) / 2 + side;
        // In a low panel Import gets its full row first and Export the rest: an innerH of 80 with
        // rows of 48 gives 48 and 32.
        const auto top = juce::jmin (block, rowH);
        importButton->setBounds (x, blockTop, bw, top);
        exportButton->setBounds (x, blockTop + top, bw, block - top);
    }
    else
    {
        // With texts up to 193 wide the total is 435. Import gets 217 and Export 218, so the odd
        // pixel is not lost.
        const auto total = juce::jmin (juce::jmax (needed, juce::roundToInt (0.43486f * fw)), innerW);
        const auto x = (innerW - total) / 2 + side;
        importButton->setBounds (x, blockTop, total / 2, block);
        exportButton->setBounds (x + total / 2, blockTop, total - total / 2, block);
    }

    // 7.-11. Name field, dice and SAVE.
    remaining -= juce::jmin (remaining, margin);
    const auto nameW = juce::roundToInt (0.42486f * fw);
    const auto nameX = (innerW - nameW) / 2 + side;
    // The example gives 31 + 5 = 36; a very low panel limits it to what remains.
    const auto nameH = juce::jmin (remaining, juce::jmax (24, juce::roundToInt (0.038972f * fh)) + 5);
    nameEditor->setBounds (nameX, margin, juce::jmax (0, nameW), juce::jmax (0, nameH));
    nameEditor->setIndents (juce::roundToInt (0.017f * fw), 0);
    {
        // The font follows the field's height, about 16.4 at 36, and is applied to the text
        // already there as well as to new text.
        const auto fieldFont = getExtraBoldFont ((float) nameEditor->getHeight() * 0.39499998f * 1.15f, 0.1f);
        nameEditor->applyFontToAllText (fieldFont, true);
    }

    const auto d = juce::jmax (0, nameEditor->getHeight());
    // The dice is a square inside the field's right end: 712 - 36 - 3 = 673.
    const auto diceX = nameEditor->getRight() - d + juce::roundToInt (-0.003f * fw);
    diceButton->setBounds (diceX, nameEditor->getY(), d, d);
    // The right border, 712 - 673 = 39, keeps the text from running under the dice.
    nameEditor->setBorder (juce::BorderSize<int> (0, 0, 0, juce::jmax (0, nameEditor->getRight() - diceX)));

    // SAVE starts at 12 + 36 + 7 = 55 and is 47 high. It is laid out while hidden too, but browse
    // mode does not use its position.
    const auto gap = juce::jmin (remaining - nameH, juce::jmax (4, juce::roundToInt (0.00813084f * fh)));
    saveButton->setBounds (nameX - 3, margin + nameH + gap, juce::jmax (0, nameW + 6),
                           juce::jmax (0, juce::jmin (remaining - nameH - gap, saveBase + 5)));

    // 12. The area behind the list.
    if (saveMode)
    {
        // The area runs from 102 + 12 = 114 for 606 pixels and ends at 720. In browse mode it
        // starts at 12 and ends at 720 too, one margin above the buttons.
        const auto top = saveButton->getBottom() + margin;
        backgroundArea = { side, top, innerW, juce::jmax (0, remaining - saveButton->getBottom()) };
    }
    else
    {
        backgroundArea = { side, margin, innerW, juce::jmax (0, remaining) };
    }

    // 13.-14. The list inside it.
    const auto scrollGap = juce::roundToInt (0.014672901f * fw);

    // Same reason as for the font: a new gap with an unchanged list size would otherwise not be
    // laid out.
    if (scrollGap != presetsList->scrollbarGap)
    {
        presetsList->scrollbarGap = scrollGap;

        if (! presetsList->getBounds().isEmpty())
            presetsList->resized();
    }

    // The list gives up inset on the left and scrollGap on the right: 900 - 6 - 15 = 879.
    const auto inset = juce::jlimit (3, 6, juce::roundToInt (0.006f * fw));
    presetsList->setBounds (backgroundArea.getX() + inset, backgroundArea.getY() + margin,
                            juce::jmax (0, backgroundArea.getWidth() - inset - scrollGap),
                            juce::jmax (0, backgroundArea.getHeight() - 2 * margin));
}
