#include "ui/foundation/QLGlobalMouseListener.h"

QLGlobalMouseListener::QLGlobalMouseListener (QLManager&, juce::Component&)
{
}
