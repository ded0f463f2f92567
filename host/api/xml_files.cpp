// Loading XML definition files with pugixml.
#include "host/api/xml_files.h"

#include <filesystem>
#include <pugixml.hpp>

namespace host {

XmlFiles::XmlFiles(std::string dataFolder) : dataFolder(std::move(dataFolder)) {}
// Defined here because the header merely forward-declares xml_document, and destroying the
// unique_ptrs needs the complete type.
XmlFiles::~XmlFiles() = default;

int32_t XmlFiles::load(const std::string &relativePath, std::string &error) {
    if (relativePath.empty()) {
        error = "an XML file without a name was asked for";
        return 0;
    }
    // A path starting with a slash is used as it stands, outside dataFolder.
    std::string path = relativePath[0] == '/' ? relativePath : dataFolder + "/" + relativePath;
    std::error_code code;
    // The error_code overload does not throw, so a path that cannot be examined is reported as not
    // existing.
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "the XML file " + path + " does not exist";
        return 0;
    }
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed = document->load_file(path.c_str());
    if (!parsed) {
        error = "the XML file " + path + " is not valid XML: " + parsed.description() + " (at byte " +
                std::to_string(parsed.offset) + ")";
        return 0;
    }
    // Reading and parsing are done before the lock is taken, so a slow file does not hold up other
    // callers. The lock covers the handle counter and the map together.
    std::lock_guard<std::mutex> guard(lock);
    int32_t handle = nextHandle++;
    documents[handle] = std::move(document);
    return handle;
}

// Destroys the document, so pointers to it from document() or loadedDocuments() dangle afterwards.
// An unknown handle is ignored.
void XmlFiles::unload(int32_t handle) {
    std::lock_guard<std::mutex> guard(lock);
    documents.erase(handle);
}

// The map keeps ownership. The lock covers the lookup, not the caller's later use of the pointer.
const pugi::xml_document *XmlFiles::document(int32_t handle) const {
    std::lock_guard<std::mutex> guard(lock);
    auto found = documents.find(handle);
    return found != documents.end() ? found->second.get() : nullptr;
}

std::vector<const pugi::xml_document *> XmlFiles::loadedDocuments() const {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<const pugi::xml_document *> loaded;
    for (const auto &[handle, document] : documents)
        loaded.push_back(document.get());
    return loaded;
}

size_t XmlFiles::loadedCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return documents.size();
}

} // namespace host
