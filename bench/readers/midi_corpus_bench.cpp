// Song information of the real MIDI files of Debian's openttd-openmsx and pianobooster packages,
// per file, against two other MIDI readers measured in the same run on the same files:
// @tonejs/midi under node (installed at bench time by peers/install_tonejs.sh) and mido under
// Debian's /usr/bin/python3. Each side reads every file itself and is timed in its own process
// after a warm-up pass, so interpreter start-up is not counted. All sides are measured alike: a
// pass reads all files once, and a side's figure is its fastest pass divided by the file count,
// which a loaded machine disturbs least (passes in each run of the benchmark: ours as many as a
// second takes, @tonejs/midi 5, mido 2; the fastest over all runs counts). The ratios compare these
// figures; ours_median_us_per_file, the median pass, shows how much the machine's load spread ours.
//
// Our side is what the player component does for a song of the playlist: the accept test, then
// the information (title, length, format, piano channels) given to a track-info object.
#include "klavex/playback/songinfo/song_info.h"
#include "klavex/playback/songinfo/song_summary.h"
#include "runtime/dispatchcall.h"
#include "tests/support/fake_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Answers the playstring and takes whatever it is told.
class CountingTrackInfo : public Dispatchable {
  public:
    const char *playstring = "";
    long told = 0;

    int dispatch(int message, void *result, void **, int) override {
        if (message == TrackInfoCode::getPlaystring) {
            dispatchResult<const char *>(result, playstring);
            return 1;
        }
        told++;
        return 1;
    }
};

std::string commandOutput(const std::string &command) {
    std::string output;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    std::string listing = commandOutput("dpkg -L openttd-openmsx pianobooster 2>/dev/null");
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        std::string line = listing.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() > 4 && (line.ends_with(".mid") || line.ends_with(".MID")))
            files.push_back(line);
        start = end == std::string::npos ? listing.size() : end + 1;
    }
    return files;
}

std::string quoted(const std::vector<std::string> &files) {
    std::string text;
    for (const std::string &file : files)
        text += " '" + file + "'";
    return text;
}

// The peer's microseconds per file as its script prints them; negative when it could not run.
double peerMicroseconds(const std::string &command) {
    double microseconds = -1;
    char status[16] = "";
    std::string output = commandOutput(command);
    if (std::sscanf(output.c_str(), "%lf %15s", &microseconds, status) != 2 || std::string(status) != "ok")
        return -1;
    return microseconds;
}

// The framework runs the benchmark several times, each run longer than the last, and each run
// measures every side. A side's figure is its fastest pass over all runs so far, so that no side
// is judged by one stretch of the machine's load alone.
struct FastestPasses {
    std::vector<double> ours; // every pass of ours, microseconds per file
    double tonejs = -1;
    double mido = -1;
};

// The faster of two peer figures, a negative one meaning the peer could not run.
double fasterPeer(double kept, double measured) {
    return kept < 0 || (measured >= 0 && measured < kept) ? measured : kept;
}

void BM_MidiCorpusSongInformation(benchmark::State &state) {
    static FastestPasses fastest;
    std::vector<std::string> files = corpusFiles();
    if (files.empty()) {
        state.SkipWithError(
            "no MIDI files: install openttd-openmsx and pianobooster (tools/install-deps.sh)");
        return;
    }
    support::FakeHost host;
    api = &host;
    CountingTrackInfo trackInfo;
    auto onePass = [&] {
        for (const std::string &file : files) {
            trackInfo.playstring = file.c_str();
            if (!acceptSong(file.c_str()) || getInfos(&trackInfo) != 1)
                return false;
        }
        return true;
    };
    if (!onePass()) {
        state.SkipWithError("a corpus file was not described");
        return;
    }
    const double fileCount = static_cast<double>(files.size());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        onePass();
        fastest.ours.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
            fileCount);
    }
    std::vector<double> passes = fastest.ours;
    std::sort(passes.begin(), passes.end());
    double ours = passes.front();
    double oursMedian = passes[passes.size() / 2];
    api = nullptr;

    std::string peers = std::string(STUDIO_SOURCE_DIR) + "/bench/readers/peers/";
    std::string nodeFolder = commandOutput(peers + "install_tonejs.sh '" + STUDIO_BENCH_NODE_DIR + "' 2>&1");
    fastest.tonejs =
        fasterPeer(fastest.tonejs, peerMicroseconds("node " + peers + "tonejs_info.js '" +
                                                    STUDIO_BENCH_NODE_DIR + "' 5" + quoted(files) + " 2>&1"));
    fastest.mido = fasterPeer(fastest.mido, peerMicroseconds("/usr/bin/python3 " + peers + "mido_info.py 2" +
                                                             quoted(files) + " 2>&1"));
    const double tonejs = fastest.tonejs;
    const double mido = fastest.mido;
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["ours_min_us_per_file"] = ours;
    state.counters["ours_median_us_per_file"] = oursMedian;
    state.counters["passes"] = static_cast<double>(passes.size());
    state.counters["tonejs_us_per_file"] = tonejs;
    state.counters["mido_us_per_file"] = mido;
    if (tonejs > 0)
        state.counters["x_tonejs"] = tonejs / ours;
    else
        std::fprintf(stderr, "@tonejs/midi could not run: %s\n", nodeFolder.c_str());
    if (mido > 0)
        state.counters["x_mido"] = mido / ours;
}
BENCHMARK(BM_MidiCorpusSongInformation)->MinTime(1.0)->Unit(benchmark::kMillisecond);

} // namespace
