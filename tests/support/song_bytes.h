// Song files written byte by byte: Standard MIDI files, ESEQ files and Pianocorder frame files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace support {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes left, const Bytes &right);
Bytes textBytes(const std::string &text);
// A variable-length quantity, most significant group first.
Bytes vlq(uint32_t value);
Bytes bigEndian(uint32_t value, int size);

// An MTrk chunk around the event bytes; declaredLength overrides the true length.
Bytes midiTrack(const Bytes &events, int64_t declaredLength = -1);
Bytes midiHeader(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength = 6);
// A whole file with one chunk per track.
Bytes midiFile(uint16_t format, uint16_t division, std::initializer_list<Bytes> trackEvents);
Bytes endOfTrack(uint32_t delta = 0);
Bytes metaEvent(uint32_t delta, uint8_t type, const Bytes &payload);
Bytes setTempo(uint32_t delta, uint32_t micros);
Bytes shortEvent(uint32_t delta, std::initializer_list<uint8_t> message);
// A one-track Standard MIDI file (format 0, 480 ticks per beat) with the given track events
// (delta-time bytes included); the end-of-track event is added.
Bytes midiSong(const Bytes &trackEvents);

// An ESEQ file: the 39-byte header, the information block and the event bytes.
Bytes eseqFile(uint8_t sectionCount, uint8_t tempoCode, const Bytes &info, const Bytes &events);
// An 80-byte information block with a tempo code and the two 16-character title halves.
Bytes eseqInfo(uint8_t tempoCode, const std::string &firstHalf, const std::string &secondHalf);

// A Pianocorder frame file: the 32-byte header (no treble or bass offset) and the frames, 16 bytes
// each; declaredFrames is the frame count the header names.
Bytes pianocorderFile(const Bytes &frames, uint32_t declaredFrames, uint16_t dataRate = 4500,
                      uint8_t rollType = 1);

} // namespace support
