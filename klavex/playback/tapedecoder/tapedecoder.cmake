# The tape decoder reads recordings (WAV, FLAC) through libsndfile.
target_link_libraries(klavex_parts PUBLIC PkgConfig::SNDFILE)
