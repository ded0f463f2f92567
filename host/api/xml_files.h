// XML definition files the components ask the host to load from its data folder.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace host {

class XmlFiles {
  public:
    explicit XmlFiles(std::string dataFolder);
    ~XmlFiles();

    // Reads and parses dataFolder/relativePath; a handle of 1 or more, or 0 (with `error`) when the
    // file is missing or not well-formed XML.
    int32_t load(const std::string &relativePath, std::string &error);
    void unload(int32_t handle);

    // The parsed document, nullptr for an unknown handle.
    const pugi::xml_document *document(int32_t handle) const;
    // Every loaded document, in the order of their handles (the order they were loaded).
    std::vector<const pugi::xml_document *> loadedDocuments() const;
    size_t loadedCount() const;

  private:
    std::string dataFolder;
    mutable std::mutex lock;
    std::map<int32_t, std::unique_ptr<pugi::xml_document>> documents;
    int32_t nextHandle = 1;
};

} // namespace host
