/*
 * Forwards each block to the inner sink and keeps its error text, which finish() and close() then
 * report as failure.
 */
#include "host/playback/run_long_sink.h"

namespace host {

bool RunLongSink::write(const AudioFormat &format, const void *data, size_t bytes) {
    if (inner->write(format, data, bytes))
        return true;
    errorText = inner->error();
    return false;
}

bool RunLongSink::close() {
    if (closed)
        return errorText.empty();
    closed = true;
    // The inner sink is finished even after a failed write, whose message is kept.
    if (!inner->finish() && errorText.empty())
        errorText = inner->error();
    return errorText.empty();
}

} // namespace host
