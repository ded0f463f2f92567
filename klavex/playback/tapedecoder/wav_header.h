// The length a WAV file's header gives its audio, which libsndfile shortens to what the file
// holds: a file that ends sooner was cut (or is still being written).
#pragma once

#include <string>

// Sample frames the data chunk declares; -1 when path is no regular RIFF WAVE file or its header
// gives no length (a size of 0 or 0xFFFFFFFF, as writers that stream leave it).
long long declaredWavFrames(const std::string &path);
