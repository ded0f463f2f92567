// The player component's settings and live values.
#include "klavex/settings/settings.h"
#include "klavex/settings/software_synth.h"

#include <algorithm>
#include <cstdlib>

// The settings are built before every other static object of the library, so the component
// object (built in another file) can register them in its constructor.
#define KLAVEX_SETTING __attribute__((init_priority(1000)))

// Within the library, a lower init_priority is constructed earlier, and objects without one come
// after all that have one. A new setting needs the macro too, or a constructor in another file
// could register it before it exists.
KLAVEX_SETTING IntAttribute MIDImin("MIDImin", 35);
KLAVEX_SETTING IntAttribute MIDImax("MIDImax", 90);
KLAVEX_SETTING IntAttribute Datarate("Datarate", 4500);
KLAVEX_SETTING IntAttribute Volume("Volume", 230);
KLAVEX_SETTING BoolAttribute HandleMIDIFiles("HandleMIDIFiles", 1);
KLAVEX_SETTING BoolAttribute PCMIDIOut("PCMIDIOut", 0);
KLAVEX_SETTING BoolAttribute UseHW("UseHW", 0);
KLAVEX_SETTING BoolAttribute HalfSpeed("HalfSpeed", 0);
KLAVEX_SETTING BoolAttribute ThermalProtection("ThermalProtection", 1);
KLAVEX_SETTING BoolAttribute EnableMIDIIn("EnableMIDIIn", 0);
KLAVEX_SETTING BoolAttribute RememberSongPrefs("RememberSongPrefs", 0);
KLAVEX_SETTING BoolAttribute SwapChannels("SwapChannels", 0);
KLAVEX_SETTING BoolAttribute ForceSoftPedal("ForceSoftPedal", 0);
KLAVEX_SETTING IntAttribute DisplaySyncOffset("DisplaySyncOffset", 1477);
KLAVEX_SETTING IntAttribute MIDISyncOffset("MIDISyncOffset", 500);
KLAVEX_SETTING IntAttribute MIDITuningOffset("MIDITuningOffset", 0);
KLAVEX_SETTING StringAttribute MIDIInDevName("MIDIInDevName", "");
KLAVEX_SETTING StringAttribute MIDIOutDevName("MIDIOutDevName", BUILT_IN_SYNTH_NAME);
KLAVEX_SETTING StringAttribute SynthSoundFont("SynthSoundFont", "");
KLAVEX_SETTING IntAttribute SynthGain("SynthGain", 100);
KLAVEX_SETTING BoolAttribute mutech1("mutech1", 0);
KLAVEX_SETTING BoolAttribute mutech2("mutech2", 0);
KLAVEX_SETTING BoolAttribute mutech3("mutech3", 0);
KLAVEX_SETTING BoolAttribute mutech4("mutech4", 0);
KLAVEX_SETTING BoolAttribute mutech5("mutech5", 0);
KLAVEX_SETTING BoolAttribute mutech6("mutech6", 0);
KLAVEX_SETTING BoolAttribute mutech7("mutech7", 0);
KLAVEX_SETTING BoolAttribute mutech8("mutech8", 0);
KLAVEX_SETTING BoolAttribute mutech9("mutech9", 0);
KLAVEX_SETTING BoolAttribute mutech10("mutech10", 1); // the percussion channel stays off the piano
KLAVEX_SETTING BoolAttribute mutech11("mutech11", 0);
KLAVEX_SETTING BoolAttribute mutech12("mutech12", 0);
KLAVEX_SETTING BoolAttribute mutech13("mutech13", 0);
KLAVEX_SETTING BoolAttribute mutech14("mutech14", 0);
KLAVEX_SETTING BoolAttribute mutech15("mutech15", 0);
KLAVEX_SETTING BoolAttribute mutech16("mutech16", 0);
// Kept as text with a leading blank; settingTextAsInt skips the blank and gives 2.
KLAVEX_SETTING StringAttribute SongDelaySeconds("SongDelaySeconds", " 2");
KLAVEX_SETTING IntAttribute X10PortNum("X10PortNum", 0);
KLAVEX_SETTING IntAttribute X10HouseCode("X10HouseCode", 0);
KLAVEX_SETTING BoolAttribute EnableX10("EnableX10", 0);
KLAVEX_SETTING BoolAttribute EnableSSX10("EnableSSX10", 0);
KLAVEX_SETTING StringAttribute X10UnitCode("X10UnitCode", " 1");
KLAVEX_SETTING StringAttribute X10SSUnitCode("X10SSUnitCode", " 1");
KLAVEX_SETTING StringAttribute SuperscanUserMsg("SuperscanUserMsg", "");
KLAVEX_SETTING IntAttribute SuperscanMode("SuperscanMode", 1);
// Not set until the user chooses the folders: F1, the usual Help key, must not file the playing
// song into the root folder.
KLAVEX_SETTING StringAttribute QuickMoveDir1("QuickMoveDir1", "");
KLAVEX_SETTING StringAttribute QuickMoveDir2("QuickMoveDir2", "");
KLAVEX_SETTING StringAttribute QuickMoveDir3("QuickMoveDir3", "");
KLAVEX_SETTING StringAttribute QuickMoveDir4("QuickMoveDir4", "");

// The first three are the stored side of liveTempoPercent, liveVolumeOffset and
// liveTransposeOffset: a change here reaches the live value only through loadLiveValues.
KLAVEX_SETTING IntAttribute TempoPercent("TempoPercent", 100);
KLAVEX_SETTING IntAttribute VolumeOffset("VolumeOffset", 0);
KLAVEX_SETTING IntAttribute TransposeOffset("TransposeOffset", 0);
KLAVEX_SETTING IntAttribute LastStartTime("LastStartTime", 0);
KLAVEX_SETTING IntAttribute LastStopTime("LastStopTime", 0);

// The table holds only addresses, so it is filled before any constructor runs. An entry too many
// does not compile, but one too few does and leaves a null pointer at the end, so itemSettingCount
// has to change together with the list.
Attribute *const itemSettings[itemSettingCount] = {
    &MIDImin,
    &MIDImax,
    &Datarate,
    &Volume,
    &HandleMIDIFiles,
    &PCMIDIOut,
    &UseHW,
    &HalfSpeed,
    &ThermalProtection,
    &EnableMIDIIn,
    &RememberSongPrefs,
    &SwapChannels,
    &ForceSoftPedal,
    &DisplaySyncOffset,
    &MIDISyncOffset,
    &MIDITuningOffset,
    &MIDIInDevName,
    &MIDIOutDevName,
    &SynthSoundFont,
    &SynthGain,
    &mutech1,
    &mutech2,
    &mutech3,
    &mutech4,
    &mutech5,
    &mutech6,
    &mutech7,
    &mutech8,
    &mutech9,
    &mutech10,
    &mutech11,
    &mutech12,
    &mutech13,
    &mutech14,
    &mutech15,
    &mutech16,
    &SongDelaySeconds,
    &X10PortNum,
    &X10HouseCode,
    &EnableX10,
    &EnableSSX10,
    &X10UnitCode,
    &X10SSUnitCode,
    &SuperscanUserMsg,
    &SuperscanMode,
    &QuickMoveDir1,
    &QuickMoveDir2,
    &QuickMoveDir3,
    &QuickMoveDir4,
};

Attribute *const privateSettings[privateSettingCount] = {
    &TempoPercent, &VolumeOffset, &TransposeOffset, &LastStartTime, &LastStopTime,
};

// The index is the channel number minus 1, so entry 9 is mutech10. rebuildPianoMuted uses the same
// index for pianoMuted, which makes the order here part of the meaning.
BoolAttribute *const muteChannelSettings[muteChannelCount] = {
    &mutech1, &mutech2,  &mutech3,  &mutech4,  &mutech5,  &mutech6,  &mutech7,  &mutech8,
    &mutech9, &mutech10, &mutech11, &mutech12, &mutech13, &mutech14, &mutech15, &mutech16,
};

// These start with the same numbers as the defaults of their settings, so a reader that comes
// before loadLiveValues sees normal tempo and no offsets.
std::atomic<int32_t> liveTempoPercent{100};
std::atomic<int32_t> liveVolumeOffset{0};
std::atomic<int32_t> liveTransposeOffset{0};
// All channels start unmuted, channel 10 included, although mutech10 defaults to 1: the setting
// takes effect only once rebuildPianoMuted has run.
std::atomic<bool> pianoMuted[muteChannelCount] = {};
std::atomic<bool> resendTuning{false};

// Overwrites whatever the live values held, so a live change not yet stored is lost. The three
// stores are separate: a reader in between can see the new tempo with the old transposition.
void loadLiveValues() {
    liveTempoPercent = TempoPercent.getValueAsInt();
    liveVolumeOffset = VolumeOffset.getValueAsInt();
    liveTransposeOffset = TransposeOffset.getValueAsInt();
}

// The opposite direction of loadLiveValues. The mutes have no part in it, since pianoMuted is
// derived from its settings and never written back.
void storeLiveValues() {
    TempoPercent.setValueAsInt(liveTempoPercent);
    VolumeOffset.setValueAsInt(liveVolumeOffset);
    TransposeOffset.setValueAsInt(liveTransposeOffset);
}

// Works out all 16 flags afresh, so it can be repeated at will and has to follow a change to any
// mutech setting. Each flag is stored on its own, so a reader may briefly see old and new flags
// mixed.
void rebuildPianoMuted() {
    for (int channel = 0; channel < muteChannelCount; channel++)
        pianoMuted[channel] = muteChannelSettings[channel]->getValueAsInt() != 0;
}

// UseHW overrides HalfSpeed: a song of 180 seconds takes 360 with HalfSpeed alone, but 180 when
// both are set.
double playingTimeFactor() {
    return HalfSpeed.getValueAsBool() && !UseHW.getValueAsBool() ? 2.0 : 1.0;
}

int settingTextAsInt(StringAttribute &setting) {
    const char *text = setting.getValue();
    if (text == nullptr)
        return 0;
    // Parsing stops at the first character that is no digit, so " 2 s" also gives 2. The wider
    // type leaves room to clamp: "3000000000" becomes 2147483647 instead of wrapping to a negative
    // number.
    long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
