// Switching the piano and the Superscan display on and off through X-10 modules.
#pragma once

#include "klavex/accessories/x10/x10_transmitter.h"

#include <atomic>
#include <string>

// The settings the power switching reads, passed in by the caller.
struct X10Settings {
    bool enableX10 = false;               // EnableX10: switch the piano
    bool enableSuperscanX10 = false;      // EnableSSX10: switch the Superscan
    bool pianocorderMidiOut = false;      // PCMIDIOut: no switching when a song starts
    int portNumber = 0;                   // X10PortNum: serial port number minus 1
    int houseCode = 0;                    // X10HouseCode: 0..15 for A..P
    std::string pianoUnitCode = " 1";     // X10UnitCode: the piano's unit, as text
    std::string superscanUnitCode = " 1"; // X10SSUnitCode: the Superscan's unit, as text
};

// What this program has switched on; one of each for the whole component.
struct X10PowerFlags {
    std::atomic<bool> pianoPowerOn{false};
    std::atomic<bool> superscanPowerOn{false};
};

X10PowerFlags &x10PowerFlags();

// The unit number of a unit code text (its integer value; 0 when it has none).
int x10UnitOf(const std::string &unitCode);

// A song opens: switch on what is enabled and not yet on (the Superscan only when the song feeds
// it); waits 750 ms after each command so the instruments come up before the music.
void powerOnForSong(const X10Settings &settings, bool songFeedsSuperscan,
                    const X10Timing &timing = realX10Timing());

// The control window's keys: switch the piano (F12) or the Superscan (F11) on now.
void powerPianoOnNow(const X10Settings &settings, const X10Timing &timing = realX10Timing());
void powerSuperscanOnNow(const X10Settings &settings, const X10Timing &timing = realX10Timing());

// The component ends: switch off what this program switched on.
void powerOffAll(const X10Settings &settings, const X10Timing &timing = realX10Timing());
