#include "standalone/QLStandaloneWindow.h"

#include "ui/foundation/QLEditor.h"

QLStandaloneWindow::QLStandaloneWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (backgroundColour),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setResizable (false, false);
}

QLStandaloneWindow::~QLStandaloneWindow()
{
    deleteHolder();
}

void QLStandaloneWindow::setHolder (std::unique_ptr<QLStandaloneHolder> newHolder)
{
    deleteHolder();
    holder = std::move (newHolder);

    setUsingNativeTitleBar (true);

    if (holder != nullptr && holder->getEditor() != nullptr)
        setContentNonOwned (holder->getEditor(), true);

    // The framework centres on the primary display, which a display server may not report yet.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        centreWithSize (getWidth(), getHeight());
}

void QLStandaloneWindow::dismissModalComponents()
{
    juce::PopupMenu::dismissAllActiveMenus();

    auto* modal = juce::ModalComponentManager::getInstance();

    for (int i = modal->getNumModalComponents(); --i >= 0;)
        if (auto* c = modal->getModalComponent (i))
            c->exitModalState (0);
}

void QLStandaloneWindow::deleteHolder()
{
    if (holder == nullptr)
        return;

    // Menus point into the editor, and the editor resets the process default look as it goes, which
    // reaches every window: neither may find the editor half deleted inside this one.
    dismissModalComponents();
    clearContentComponent();
    holder.reset();
}

void QLStandaloneWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}
