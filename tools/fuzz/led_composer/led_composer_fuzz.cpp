// Feeds arbitrary lyric texts, gaps, titles and catalogue data to the composer and its parsers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "klavex/display/catalogue/catalogue_tables.h"
#include "klavex/display/composer/led_composer.h"
#include "platform/timer/clock.h"

// Runs one composer through a song start, a lyric line, a gap and praise, then draws display bytes
// from it, and afterwards gives the same text to the catalogue parsers. No result is checked, so
// only a crash or a sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Four control bytes come before the text.
    if (size < 4)
        return 0;
    static platform::FakeClock clock(0, 1767225600);
    static LedSharedState shared;
    LedComposer composer(clock, shared);
    composer.seedRandom(data[0]);
    composer.setErrorReporter([](const char *, const char *) {});
    // High byte first, so the gap runs from 0 to 262140 ms; bytes 0x01 0x00 give 1024.
    int ms = (data[1] << 8 | data[2]) * 4;
    uint8_t mode = data[3];
    std::string text(reinterpret_cast<const char *>(data + 4), size - 4);

    composer.setUserText(text);
    composer.startSong(text, text, text, text, mode & 1);
    composer.defineAccents(text);
    // The upper four bits of mode select 1000 to 8500 in steps of 500.
    composer.setDataRate(1000 + (mode >> 4) * 500);
    composer.composeLyricLine(text, ms);
    composer.fillGap(ms, mode & 2);
    composer.praise(ms);
    if (mode & 4)
        composer.requestUserText();
    for (int i = 0; i < 64; ++i)
        composer.nextDisplayByte();

    CatalogueTables tables;
    parseScripts(text, tables);
    parseGlyphSets(text);
    parseQuotations(text);
    parseNewYearDates(text);
    return 0;
}
