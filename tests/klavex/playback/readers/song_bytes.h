// Builders for song files written byte by byte, and a fresh temporary folder to hold them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes left, const Bytes &right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

inline Bytes textBytes(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "readers-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    // Writes a file into the folder and answers its path.
    std::string write(const std::string &name, const Bytes &bytes) const {
        std::string path = (std::filesystem::path(folder) / name).string();
        if (FILE *file = std::fopen(path.c_str(), "wb")) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    std::string path(const std::string &name) const {
        return (std::filesystem::path(folder) / name).string();
    }

  private:
    std::string folder;
};

// A variable-length quantity, most significant group first.
inline Bytes vlq(uint32_t value) {
    Bytes groups{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return groups;
}

inline Bytes bigEndian(uint32_t value, int size) {
    Bytes bytes;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    return bytes;
}

// An MTrk chunk around the event bytes; declaredLength overrides the true length.
inline Bytes midiTrack(const Bytes &events, int64_t declaredLength = -1) {
    uint32_t length = declaredLength < 0 ? static_cast<uint32_t>(events.size()) : uint32_t(declaredLength);
    return textBytes("MTrk") + bigEndian(length, 4) + events;
}

inline Bytes midiHeader(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength = 6) {
    return textBytes("MThd") + bigEndian(headerLength, 4) + bigEndian(format, 2) + bigEndian(trackCount, 2) +
           bigEndian(division, 2);
}

// A whole file with one chunk per track.
inline Bytes midiFile(uint16_t format, uint16_t division, std::initializer_list<Bytes> trackEvents) {
    Bytes file = midiHeader(format, static_cast<uint16_t>(trackEvents.size()), division);
    for (const Bytes &events : trackEvents)
        file = file + midiTrack(events);
    return file;
}

inline Bytes endOfTrack(uint32_t delta = 0) {
    return vlq(delta) + Bytes{0xFF, 0x2F, 0x00};
}

inline Bytes metaEvent(uint32_t delta, uint8_t type, const Bytes &payload) {
    return vlq(delta) + Bytes{0xFF, type} + vlq(static_cast<uint32_t>(payload.size())) + payload;
}

inline Bytes setTempo(uint32_t delta, uint32_t micros) {
    return metaEvent(delta, 0x51, bigEndian(micros, 3));
}

inline Bytes shortEvent(uint32_t delta, std::initializer_list<uint8_t> message) {
    return vlq(delta) + Bytes(message);
}

// An ESEQ file: the 39-byte header, the information block and the event bytes.
inline Bytes eseqFile(uint8_t sectionCount, uint8_t tempoCode, const Bytes &info, const Bytes &events) {
    Bytes header(39, 0);
    const std::string tag = "COM-ESEQ";
    std::copy(tag.begin(), tag.end(), header.begin() + 7);
    uint32_t infoSize = static_cast<uint32_t>(info.size());
    uint32_t eventSize = static_cast<uint32_t>(events.size());
    for (int i = 0; i < 4; ++i) {
        header[27 + i] = static_cast<uint8_t>(infoSize >> (8 * i));
        header[31 + i] = static_cast<uint8_t>(eventSize >> (8 * i));
    }
    header[35] = sectionCount;
    header[36] = tempoCode;
    return header + info + events;
}

// An 80-byte information block with a tempo code and the two 16-character title halves.
inline Bytes eseqInfo(uint8_t tempoCode, const std::string &firstHalf, const std::string &secondHalf) {
    Bytes info(80, 0);
    info[12] = tempoCode;
    for (size_t i = 0; i < 16; ++i) {
        info[48 + i] = i < firstHalf.size() ? static_cast<uint8_t>(firstHalf[i]) : ' ';
        info[64 + i] = i < secondHalf.size() ? static_cast<uint8_t>(secondHalf[i]) : ' ';
    }
    return info;
}
