// Entry of the standalone application: installs the application factory and runs the framework's loop.

#include "standalone/QLStandaloneApp.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &QLStandaloneApp::create;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
