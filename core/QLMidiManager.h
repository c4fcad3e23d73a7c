#pragma once

class QLManager;

/** Watches the MIDI input devices of one instance. */
class QLMidiManager
{
public:
    explicit QLMidiManager (QLManager& manager);

private:
    QLManager& manager;
};
