// The player component's settings and the process-wide live playback values.
//
// Every setting is a global attribute named exactly as the host stores it. The first 47 are
// registered on the component's configuration item (in the order below); the last five are
// private: read and written by the component under their names but not listed in the item.
// Integer settings are stored as decimal text, Boolean ones as "1" or "0".
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/attribute.h"

// --- Item settings, in registration order -------------------------------------------------
extern IntAttribute MIDImin;            // 35: lowest MIDI velocity made from Pianocorder volume codes
extern IntAttribute MIDImax;            // 90: highest such velocity
extern IntAttribute Datarate;           // 4500: data rate in bit/s for event songs
extern IntAttribute Volume;             // 230: host volume while the tape signal plays
extern BoolAttribute HandleMIDIFiles;   // 1: Standard MIDI files are played by this component
extern BoolAttribute PCMIDIOut;         // 0: Pianocorder data is also sent to MIDI
extern BoolAttribute UseHW;             // 0: output to the Pianocorder interface instead of the tape signal
extern BoolAttribute HalfSpeed;         // 0: half-speed output
extern BoolAttribute ThermalProtection; // 1: pause after an hour of playing
extern BoolAttribute EnableMIDIIn;      // 0: open the MIDI input device
extern BoolAttribute RememberSongPrefs; // 0: per-song tempo and transposition
extern BoolAttribute SwapChannels;      // 0: tape signal on the other stereo channel
extern BoolAttribute ForceSoftPedal;    // 0: soft pedal in every frame
extern IntAttribute DisplaySyncOffset;  // 1477: piano output delay, ms
extern IntAttribute MIDISyncOffset;     // 500: MIDI output delay, ms
extern IntAttribute MIDITuningOffset;   // 0: fine tuning sent to the MIDI devices
extern StringAttribute MIDIInDevName;   // "": MIDI input device name
extern StringAttribute MIDIOutDevName;  // BUILT_IN_SYNTH_NAME: MIDI output device name
extern StringAttribute SynthSoundFont;  // "": the built-in synthesizer's sound font; empty searches
extern IntAttribute SynthGain;          // 100: the built-in synthesizer's gain in percent
extern BoolAttribute mutech1;           // mutechN: channel N is not played on the piano;
extern BoolAttribute mutech2;           // all default to 0 except mutech10 (1)
extern BoolAttribute mutech3;
extern BoolAttribute mutech4;
extern BoolAttribute mutech5;
extern BoolAttribute mutech6;
extern BoolAttribute mutech7;
extern BoolAttribute mutech8;
extern BoolAttribute mutech9;
extern BoolAttribute mutech10;
extern BoolAttribute mutech11;
extern BoolAttribute mutech12;
extern BoolAttribute mutech13;
extern BoolAttribute mutech14;
extern BoolAttribute mutech15;
extern BoolAttribute mutech16;
extern StringAttribute SongDelaySeconds; // " 2": blank seconds after each song (2 more are always added)
extern IntAttribute X10PortNum;          // 0: serial port of the X-10 transmitter, minus 1
extern IntAttribute X10HouseCode;        // 0: X-10 house code, 0 = A
extern BoolAttribute EnableX10;          // 0: switch the piano by X-10
extern BoolAttribute EnableSSX10;        // 0: switch the Superscan by X-10
extern StringAttribute X10UnitCode;      // " 1": piano's X-10 unit
extern StringAttribute X10SSUnitCode;    // " 1": Superscan's X-10 unit
extern StringAttribute SuperscanUserMsg; // "": the user's Superscan message
extern IntAttribute SuperscanMode;       // 1: 0 composed display only with lyrics, 1 normal, 2 keyboard
extern StringAttribute QuickMoveDir1;    // QuickMove folders; "" (and "/" or "C:\\") is not set
extern StringAttribute QuickMoveDir2;
extern StringAttribute QuickMoveDir3;
extern StringAttribute QuickMoveDir4;

// --- Private settings -------------------------------------------------------------------
extern IntAttribute TempoPercent;    // 100: tempo in percent
extern IntAttribute VolumeOffset;    // 0: volume offset
extern IntAttribute TransposeOffset; // 0: transposition in semitones
extern IntAttribute LastStartTime;   // 0: thermal protection timing
extern IntAttribute LastStopTime;    // 0: thermal protection timing

inline constexpr int itemSettingCount = 49;
inline constexpr int privateSettingCount = 5;
inline constexpr int muteChannelCount = 16;

// The item settings in registration order, the private ones, and mutech1..mutech16 by channel
// index 0..15.
extern Attribute *const itemSettings[itemSettingCount];
extern Attribute *const privateSettings[privateSettingCount];
extern BoolAttribute *const muteChannelSettings[muteChannelCount];

// --- Process-wide live values -----------------------------------------------------------
// Written by the control window, the remote and the converter, read by the playback thread
// once per frame. Each is a single 32-bit or byte value; no lock is taken.
extern std::atomic<int32_t> liveTempoPercent;    // percent
extern std::atomic<int32_t> liveVolumeOffset;    // added to every volume code
extern std::atomic<int32_t> liveTransposeOffset; // semitones
// pianoMuted[c - 1]: MIDI channel c (1..16) is not played on the piano.
extern std::atomic<bool> pianoMuted[muteChannelCount];
// Set when MIDITuningOffset changes; the MIDI output clears it once the tuning went out again.
extern std::atomic<bool> resendTuning;

// Loads the three live values from TempoPercent, VolumeOffset and TransposeOffset.
void loadLiveValues();
// Stores the three live values back into their settings.
void storeLiveValues();
// pianoMuted[c - 1] = 1 when mutech<c> is non-zero, else 0, for c = 1..16.
void rebuildPianoMuted();
// Integer value of a text setting such as SongDelaySeconds (" 2" gives 2); leading blanks are
// skipped, no number gives 0.
int settingTextAsInt(StringAttribute &setting);
// How many times its own length a song plays: 2 with HalfSpeed in tape-signal output (every
// frame's signal lasts twice as long), else 1; the interface takes frames at the song's rate.
double playingTimeFactor();
