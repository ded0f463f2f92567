/*
 * Serves images and colours from the built-in file table through two caches filled on demand. An
 * image is decoded when its id is first asked for, while the first colour request reads the whole
 * colour file. One mutex covers both caches, and ids that are not found lead to null or to the
 * caller's fallback.
 */
#include "toolkit/skin.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "toolkit/embedded_file.h"

extern const EmbeddedFile skinFiles[];

namespace skin {

namespace {

// Held by image and colour for the whole lookup and fill. loadColours takes no lock itself and
// relies on its caller holding this one.
std::mutex cacheLock;
std::map<std::string, std::unique_ptr<platform::Surface>> images;
std::map<std::string, platform::Colour> colours;
bool coloursLoaded = false;

std::string_view trim(std::string_view text) {
    // Dropping the carriage return lets a file with CRLF line ends parse like one with plain
    // newlines.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Lines "<id> = #RRGGBB"; blank lines and lines starting with ';' are skipped, as are lines
// that do not parse.
void loadColours() {
    // Set before the file is looked up, so a missing file is not searched for on each request.
    coloursLoaded = true;
    const EmbeddedFile *file = findEmbeddedFile(skinFiles, "colours.txt");
    if (file == nullptr)
        return;
    std::string_view text(reinterpret_cast<const char *>(file->data), file->size);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // The last line may lack a newline; then the rest of the text is consumed, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        size_t equals = line.find('=');
        if (line.empty() || line.front() == ';' || equals == std::string_view::npos)
            continue;
        std::string_view id = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (id.empty() || value.size() != 7 || value.front() != '#')
            continue;
        std::string digits(value.substr(1));
        char *parsedEnd = nullptr;
        unsigned long rgb = std::strtoul(digits.c_str(), &parsedEnd, 16);
        // strtoul stops at the first character that is not a hex digit. For "#12G456" it stops
        // after "12", short of the end, and the line is skipped.
        if (parsedEnd != digits.c_str() + digits.size())
            continue;
        // A later line with the same id replaces the earlier colour.
        colours[std::string(id)] = platform::Colour::rgb(static_cast<uint32_t>(rgb));
    }
}

} // namespace

const platform::Surface *image(const char *id) {
    if (id == nullptr || id[0] == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(cacheLock);
    auto found = images.find(id);
    if (found != images.end())
        return found->second.get();
    std::unique_ptr<platform::Surface> decoded;
    if (const EmbeddedFile *file = findEmbeddedFile(skinFiles, (std::string(id) + ".png").c_str())) {
        decoded = std::make_unique<platform::Surface>(platform::Surface::decodePng(file->data, file->size));
        if (decoded->isNull())
            decoded.reset();
    }
    // A missing or undecodable image is stored as null, so the search and decoding are not
    // repeated. The map holds owning pointers, so adding entries does not move a Surface already
    // handed out.
    return images.emplace(id, std::move(decoded)).first->second.get();
}

platform::Colour colour(const char *id, platform::Colour fallback) {
    if (id == nullptr)
        return fallback;
    std::lock_guard<std::mutex> guard(cacheLock);
    if (!coloursLoaded)
        loadColours();
    auto found = colours.find(id);
    return found != colours.end() ? found->second : fallback;
}

} // namespace skin
