// PathParser: lazy splitting of a path into its components.
#include "runtime/pathparse.h"

#include "runtime/std.h"

#include <cstring>
#include <utility>

// Only stores the two strings. Splitting waits for the first query because preProcess() is
// virtual, and a call from this constructor would not reach a derived class's override.
PathParser::PathParser(const char *path, const char *separators) : path(path != nullptr ? path : "") {
    ASSERT_TEXT(separators != nullptr, "sep != NULL", nullptr, "pathparse", __LINE__);
    this->separators.setValue(separators != nullptr ? separators : "");
}

PathParser::~PathParser() {
    components.deleteAll();
}

void PathParser::preProcess(String &) {}

void PathParser::process() {
    if (processed)
        return;
    // Set before the work, so even a path without components is split only once.
    processed = true;
    // The C tokenizer works on a private copy; runs of separators yield no empty components.
    String copy(path);
    char *text = const_cast<char *>(copy.getValue());
    if (text == nullptr)
        return;
    char *state = nullptr;
    // The tokenizer overwrites separators in the copy, so path stays whole. With the default
    // separators "/a//b" gives "a" and "b".
    for (char *token = strtok_r(text, separators.getValueSafe(), &state); token != nullptr;
         token = strtok_r(nullptr, separators.getValueSafe(), &state)) {
        String component(token);
        preProcess(component);
        components.addItem(new String(std::move(component)));
    }
}

int PathParser::getNumStrings() {
    process();
    return components.getNumItems();
}

const char *PathParser::enumString(int i) {
    process();
    String *component = components.enumItem(i);
    return component != nullptr ? component->getValue() : nullptr;
}

// Without components the index is -1, which enumString() answers with null.
const char *PathParser::getLastString() {
    return enumString(getNumStrings() - 1);
}
