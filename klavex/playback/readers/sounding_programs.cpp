#include "klavex/playback/readers/sounding_programs.h"

#include <algorithm>

namespace {

constexpr size_t MAX_INSIDE_CHANGES = size_t(1) << 20;

} // namespace

bool SoundingProgramsFinder::finish(SoundingPrograms &sounding) {
    startTrack(0);
    std::vector<Change> ordered = std::move(changes);
    std::vector<Run> found = std::move(runs);
    changes = {};
    runs = {};
    const bool complete = !overflow;
    overflow = false;
    if (!complete)
        return false;
    // Each channel's changes in merge order: by time, ties to the lower track, a track's own in
    // its order (they were gathered by track and place).
    std::stable_sort(ordered.begin(), ordered.end(), [](const Change &left, const Change &right) {
        if (left.channel != right.channel)
            return left.channel < right.channel;
        return left.ticks != right.ticks ? left.ticks < right.ticks : left.track < right.track;
    });
    sounding = SoundingPrograms{};
    // Changes met inside runs, bounded so that many long runs over many changes stay cheap.
    size_t insideBudget = 0;
    for (const Run &run : found) {
        // A time in the merged stream of a note of this run's track, against the changes: a change
        // of another track at the same time comes first when its track is lower.
        auto before = [&run](const Change &change, uint64_t ticks) {
            if (change.channel != run.channel)
                return change.channel < run.channel;
            return change.ticks != ticks ? change.ticks < ticks : change.track < run.track;
        };
        // The changes up to the first note; the track's own changes at that time come before it too.
        auto firstAfter = std::partition_point(
            ordered.begin(), ordered.end(), [&](const Change &change) { return before(change, run.first); });
        // The program at the first note: the track's own change at that time, else the last
        // change before it; -1 for none.
        int first = -1;
        if (run.afterProgram && run.programTicks == run.first)
            first = run.program;
        else if (firstAfter != ordered.begin() && (firstAfter - 1)->channel == run.channel)
            first = (firstAfter - 1)->program;
        // Changes after the first note and before the last, necessarily of other tracks. The last
        // of them is in force at the last note; one between with yet another program may or may
        // not have a note of the run after it, which only the merged stream tells.
        auto inside = std::partition_point(firstAfter, ordered.end(), [&](const Change &change) {
            return change.channel == run.channel && change.ticks == run.first && change.track <= run.track;
        });
        auto insideEnd = std::partition_point(inside, ordered.end(),
                                              [&](const Change &change) { return before(change, run.last); });
        const int last = inside != insideEnd ? (insideEnd - 1)->program : first;
        for (; inside != insideEnd; ++inside) {
            if (inside->program != first && inside->program != last)
                return false;
            if (++insideBudget > MAX_INSIDE_CHANGES)
                return false;
        }
        for (int program : {first, last}) {
            if (program >= 0)
                sounding.programs[run.channel].set(static_cast<size_t>(program));
            else
                sounding.withoutProgram =
                    static_cast<uint16_t>(sounding.withoutProgram | (1u << run.channel));
        }
    }
    return true;
}
