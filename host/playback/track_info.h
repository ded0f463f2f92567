// The track-info object handed to a converter: it knows the song's path and keeps what the
// converter's getInfos tells about the song.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"

#include <map>
#include <mutex>
#include <string>

namespace host {

class TrackInfo : public Dispatchable {
  public:
    explicit TrackInfo(std::string path);
    virtual ~TrackInfo() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    const std::string &path() const { return songPath; }
    std::string title() const;
    std::string field(const std::string &name) const; // compared without regard to case
    std::string format() const;
    int lengthMs() const; // -1 when not given
    std::map<std::string, int> numbers() const;

  private:
    std::string songPath;
    mutable std::mutex lock;
    std::string titleText;
    std::string formatText;
    int length = -1;
    std::map<std::string, std::string> fields; // keys in lower case
    std::map<std::string, int> declared;
};

} // namespace host
