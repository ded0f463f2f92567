// makedemo: turns a note list into the three kinds of song file the player reads.
//
//   makedemo SONG.notes OUTPUT_BASE     writes OUTPUT_BASE.mid, OUTPUT_BASE.pc and OUTPUT_BASE.esq
#include "tools/makedemo/note_list.h"
#include "tools/makedemo/song_writers.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr uint16_t DEMO_DATA_RATE = 4500;

// One check after close covers all three steps: a failed open or write leaves the stream in a
// failed state, and close adds errors that appear only when buffered data is flushed.
bool writeFile(const std::string &path, const FileBytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "makedemo: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "Usage: makedemo SONG.notes OUTPUT_BASE\n"
                     "Writes OUTPUT_BASE.mid, OUTPUT_BASE.pc and OUTPUT_BASE.esq.\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "makedemo: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    NoteList list;
    std::string error;
    if (!parseNoteList(text.str(), list, error)) {
        std::cerr << "makedemo: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    // Built before anything is written, because this is the one format that can refuse the song; a
    // title that cannot be split then leaves no output files behind.
    FileBytes eseq;
    if (!eseqFile(list, eseq, error)) {
        std::cerr << "makedemo: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::string base = argv[2];
    // && stops at the first failure, so later files are neither built nor written, while those
    // already written stay on disk.
    bool written = writeFile(base + ".mid", standardMidiFile(list)) &&
                   writeFile(base + ".pc", pianocorderFile(list, DEMO_DATA_RATE)) &&
                   writeFile(base + ".esq", eseq);
    return written ? 0 : 1;
}
