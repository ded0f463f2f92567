// Track-info messages.
#include "host/playback/track_info.h"

#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

// Setting and looking up a text field both fold the name here, so "Artist" and "ARTIST" reach the
// same entry.
std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

TrackInfo::TrackInfo(std::string path) : songPath(std::move(path)) {}

std::string TrackInfo::title() const {
    std::lock_guard<std::mutex> guard(lock);
    return titleText;
}

std::string TrackInfo::field(const std::string &name) const {
    std::lock_guard<std::mutex> guard(lock);
    auto found = fields.find(lowerCase(name));
    return found != fields.end() ? found->second : std::string();
}

std::string TrackInfo::format() const {
    std::lock_guard<std::mutex> guard(lock);
    return formatText;
}

int TrackInfo::lengthMs() const {
    std::lock_guard<std::mutex> guard(lock);
    return length;
}

// Returns a copy made under the lock, so the caller can walk it while dispatch adds more numbers.
std::map<std::string, int> TrackInfo::numbers() const {
    std::lock_guard<std::mutex> guard(lock);
    return declared;
}

// Holds the lock for the whole message, so the getters never see a half-written value. The mutex
// is not recursive, so the cases use the members directly instead of calling title() or field().
// Returns 1 for a handled message, 0 otherwise.
int TrackInfo::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::lock_guard<std::mutex> guard(lock);
    switch (message) {
    case TrackInfoCode::getPlaystring:
        // Only the constructor sets songPath, so this pointer stays good as long as the object
        // lives.
        dispatchResult<const char *>(result, songPath.c_str());
        return 1;
    case TrackInfoCode::getTitle:
        dispatchResult<const char *>(result, titleText.c_str());
        return 1;
    case TrackInfoCode::getTextField: {
        auto found =
            fields.find(lowerCase(textOf(dispatchArgument<const char *>(arguments, argumentCount, 0))));
        // An unknown field reads as an empty text and still counts as handled.
        dispatchResult<const char *>(result, found != fields.end() ? found->second.c_str() : "");
        return 1;
    }
    case TrackInfoCode::setTitle:
        titleText = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        return 1;
    case TrackInfoCode::setFormat:
        formatText = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        return 1;
    case TrackInfoCode::setLength:
        length = dispatchArgument<int32_t>(arguments, argumentCount, 0);
        return 1;
    case TrackInfoCode::setTextField: {
        std::string name = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 1);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        // The cut leaves room for a terminator: with size 5, "Artist" becomes "Arti". A size of 0
        // or less leaves the text whole.
        std::string value = textOf(text);
        // The size bounds the text, as for a buffer of that many bytes.
        if (size > 0 && value.size() >= static_cast<size_t>(size))
            value.resize(static_cast<size_t>(size - 1));
        if (!name.empty())
            fields[lowerCase(name)] = value;
        return 1;
    }
    case TrackInfoCode::declareNumber: {
        std::string name = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        // Unlike text fields, these names keep their case, so "Tempo" and "tempo" are two entries.
        if (!name.empty())
            declared[name] = dispatchArgument<int32_t>(arguments, argumentCount, 1);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace host
