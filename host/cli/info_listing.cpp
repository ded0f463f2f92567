// Writing the --info listing.
#include "host/cli/info_listing.h"

#include "host/cli/terminal_text.h"

#include <cstdio>
#include <filesystem>

namespace host {

std::string lengthText(long ms) {
    if (ms < 0)
        return "unknown";
    // Rounded to the nearest second before it is split, so that the carry reaches minutes and
    // hours: 59500 ms becomes 60 seconds and reads "0:01:00", while 59499 ms reads "0:00:59".
    long seconds = (ms + 500) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string shownName(const SongDescription &song) {
    return song.title.empty() ? std::filesystem::path(song.path).filename().string() : song.title;
}

// Answers the text with its quotes included. Bytes that need no escape are copied as they are, so
// other UTF-8 characters stay readable.
std::string jsonString(const std::string &text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // At the last byte next is 0, which lies outside the C1 range, so a final 0xC2 is copied
        // like an ordinary byte.
        unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        unsigned control = 0x100; // none
        if (byte < 0x20 || byte == 0x7F)
            control = byte;
        else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F)
            control = next; // a C1 control in UTF-8: escaped too, so no terminal acts on it
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += text[i];
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (control < 0x100) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", control);
            out += escaped;
            // The escape stands for both bytes of a C1 control, so the second one is skipped;
            // otherwise it would be written again as a stray byte.
            if (byte == 0xC2)
                i++;
        } else {
            out += text[i];
        }
    }
    return out + "\"";
}

namespace {

std::string orUnknown(const std::string &text) {
    return text.empty() ? "(unknown)" : terminalSafe(text);
}

std::string textListing(const std::vector<SongDescription> &songs) {
    std::string text;
    for (const SongDescription &song : songs) {
        if (!text.empty())
            text += "\n";
        text += "File: " + terminalSafe(song.path) + "\n";
        text +=
            "Title: " +
            (song.title.empty() ? "(no title) " + terminalSafe(shownName(song)) : terminalSafe(song.title)) +
            "\n";
        text += "Composer: " + orUnknown(song.composer) + "\n";
        text += "Pianist: " + orUnknown(song.pianist) + "\n";
        text += "Source roll: " + orUnknown(song.sourceRoll) + "\n";
        text += "Length: " + lengthText(song.lengthMs) + "\n";
        text += "Format: " + orUnknown(song.format) + "\n";
        // Unlike the fields above, this line is left out when there is nothing to say.
        if (!song.pianoChannels.empty())
            text += "Piano channels: " + terminalSafe(song.pianoChannels) + "\n";
    }
    return text;
}

std::string jsonListing(const std::vector<SongDescription> &songs) {
    std::string text = "[";
    for (size_t i = 0; i < songs.size(); i++) {
        const SongDescription &song = songs[i];
        text += i == 0 ? "\n" : ",\n";
        text += "  {\"file\": " + jsonString(song.path);
        // An absent title is null here, while "name" holds the title or else the file name.
        // Composer, pianist, source roll and format stay empty strings when unknown.
        text += ", \"title\": " + (song.title.empty() ? std::string("null") : jsonString(song.title));
        text += ", \"name\": " + jsonString(shownName(song));
        text += ", \"composer\": " + jsonString(song.composer);
        text += ", \"pianist\": " + jsonString(song.pianist);
        text += ", \"sourceRoll\": " + jsonString(song.sourceRoll);
        text += ", \"length\": " + jsonString(lengthText(song.lengthMs));
        // Keeps the exact milliseconds beside the rounded "length" text; an unknown length is null
        // here and "unknown" there.
        text +=
            ", \"lengthMs\": " + (song.lengthMs < 0 ? std::string("null") : std::to_string(song.lengthMs));
        text += ", \"format\": " + jsonString(song.format);
        text += ", \"pianoChannels\": " +
                (song.pianoChannels.empty() ? std::string("null") : jsonString(song.pianoChannels)) + "}";
    }
    // An empty list gives "[]" on one line; otherwise the closing bracket goes on a line of its
    // own.
    return text + (songs.empty() ? "]\n" : "\n]\n");
}

// A TSV field: tabs and line breaks are written \t and \n, so a backslash of the text is written
// \\ and a reader can undo both.
std::string tsvField(const std::string &text) {
    std::string doubled;
    doubled.reserve(text.size());
    for (char c : text) {
        // Backslashes are doubled before terminalSafe runs, so those that it adds for its own
        // escapes stay single. A tab ends up as \t, and a backslash followed by the letter t as
        // \\t.
        if (c == '\\')
            doubled += '\\';
        doubled += c;
    }
    return terminalSafe(doubled);
}

std::string tsvListing(const std::vector<SongDescription> &songs) {
    // The column names must stay in the order in which the loop writes the fields. The length
    // needs no escaping, as lengthText gives only digits and colons or "unknown".
    std::string text = "file\tname\ttitle\tcomposer\tpianist\tsource roll\tlength\tformat\tpiano channels\n";
    for (const SongDescription &song : songs)
        text += tsvField(song.path) + "\t" + tsvField(shownName(song)) + "\t" + tsvField(song.title) + "\t" +
                tsvField(song.composer) + "\t" + tsvField(song.pianist) + "\t" + tsvField(song.sourceRoll) +
                "\t" + lengthText(song.lengthMs) + "\t" + tsvField(song.format) + "\t" +
                tsvField(song.pianoChannels) + "\n";
    return text;
}

} // namespace

std::string infoListing(const std::vector<SongDescription> &songs, InfoFormat format) {
    switch (format) {
    case InfoFormat::json:
        return jsonListing(songs);
    case InfoFormat::tsv:
        return tsvListing(songs);
    default:
        return textListing(songs);
    }
}

} // namespace host
