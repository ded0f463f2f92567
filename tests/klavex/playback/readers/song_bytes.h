// The readers' tests' names for the shared song-file builders and temporary folder.
#pragma once

#include "tests/support/song_bytes.h"
#include "tests/support/temporary_folder.h"

#include <string>

using Bytes = support::Bytes;
using support::operator+;
using support::bigEndian;
using support::endOfTrack;
using support::eseqFile;
using support::eseqInfo;
using support::metaEvent;
using support::midiFile;
using support::midiHeader;
using support::midiTrack;
using support::setTempo;
using support::shortEvent;
using support::textBytes;
using support::vlq;

class TempFolder : public support::TemporaryFolder {
  public:
    TempFolder() : TemporaryFolder("readers") {}
};
