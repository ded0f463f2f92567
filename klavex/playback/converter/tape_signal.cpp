// Tape-signal samples: sine by sine, or copied from tables of the bit waves while the frame length
// repeats.
#include "klavex/playback/converter/tape_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace {
constexpr double ONE_BIT_AMPLITUDE = 8192.0;
constexpr double ZERO_BIT_AMPLITUDE = 16384.0;
// Phase factors over the whole frame, in units of pi: 128 bits of 2 pi (a full period per bit) or
// of pi (a half period per bit).
constexpr int64_t FULL_PERIOD_FACTOR = 256;
constexpr int64_t HALF_PERIOD_FACTOR = 128;
// Sign of a 0 bit's half wave by polarity + 2 x (bit index mod 2): the phase of bit b starts near
// b x pi, so odd bits need the opposite factor for the same half wave.
constexpr int ZERO_BIT_SIGNS[4] = {1, -1, -1, 1};

// The four waves of the tables, in their order: the factor and the amplitude of each.
struct Wave {
    int64_t factor;
    double amplitude;
};
constexpr Wave WAVES[4] = {{FULL_PERIOD_FACTOR, ONE_BIT_AMPLITUDE},
                           {-FULL_PERIOD_FACTOR, ONE_BIT_AMPLITUDE},
                           {HALF_PERIOD_FACTOR, ZERO_BIT_AMPLITUDE},
                           {-HALF_PERIOD_FACTOR, ZERO_BIT_AMPLITUDE}};

constexpr int waveIndex(int64_t factor) {
    switch (factor) {
    case FULL_PERIOD_FACTOR:
        return 0;
    case -FULL_PERIOD_FACTOR:
        return 1;
    case HALF_PERIOD_FACTOR:
        return 2;
    default:
        return 3;
    }
}

// The waves of the eight bits of a byte (most significant bit first) for the polarity before it:
// entry (polarity << 8 | byte) holds bit k's wave index in its bits 2k and 2k + 1 and the polarity
// after the byte in bit 16. A byte starts at an even bit, so bit k's parity is k's.
constexpr std::array<uint32_t, 512> byteWaves() {
    std::array<uint32_t, 512> table{};
    for (int start = 0; start < 2; start++)
        for (int byte = 0; byte < 256; byte++) {
            int polarity = start;
            uint32_t entry = 0;
            for (int k = 0; k < 8; k++) {
                int64_t factor;
                if ((byte & (0x80 >> k)) != 0) {
                    factor = polarity == 0 ? FULL_PERIOD_FACTOR : -FULL_PERIOD_FACTOR;
                } else {
                    factor = HALF_PERIOD_FACTOR * ZERO_BIT_SIGNS[polarity + 2 * (k % 2)];
                    polarity ^= 1;
                }
                entry |= static_cast<uint32_t>(waveIndex(factor)) << (2 * k);
            }
            table[static_cast<size_t>(start << 8 | byte)] = entry | static_cast<uint32_t>(polarity) << 16;
        }
    return table;
}
constexpr std::array<uint32_t, 512> BYTE_WAVES = byteWaves();

// A bit's samples are copied as this many sample frames at once (a fixed size the compiler copies
// without a call); the next bit's copy then overwrites what went past the bit's end.
constexpr uint64_t COPY_FRAMES = 16;

int16_t scaledSample(int16_t sample, int volume) {
    if (volume >= TapeSignal::FULL_VOLUME)
        return sample;
    return static_cast<int16_t>(sample * std::max(volume, 0) / TapeSignal::FULL_VOLUME);
}

// The wave tables of the process, the most recently used first.
class WaveTableStore {
  public:
    std::shared_ptr<const TapeWaveTable> find(int64_t n, int volume) {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = 0; i < tables.size(); i++)
            if (const auto &table = tables[i]; table->n == n && table->volume == volume) {
                std::rotate(tables.begin(), tables.begin() + static_cast<long>(i),
                            tables.begin() + static_cast<long>(i) + 1);
                return tables.front();
            }
        return nullptr;
    }

    void add(std::shared_ptr<const TapeWaveTable> table) {
        std::lock_guard<std::mutex> hold(lock);
        tables.insert(tables.begin(), std::move(table));
        if (tables.size() > MOST_TABLES)
            tables.pop_back();
    }

  private:
    // Two lengths for each of a few rates and volumes; each table is 16 samples a sample frame.
    static constexpr size_t MOST_TABLES = 8;
    std::mutex lock;
    std::vector<std::shared_ptr<const TapeWaveTable>> tables;
};

WaveTableStore &waveTableStore() {
    static WaveTableStore store;
    return store;
}

} // namespace

void TapeSignal::scale(int16_t *samples, int count, int stride, int volume) {
    if (volume >= FULL_VOLUME)
        return;
    for (int i = 0; i < count; i++)
        samples[static_cast<size_t>(i) * static_cast<size_t>(stride)] =
            scaledSample(samples[static_cast<size_t>(i) * static_cast<size_t>(stride)], volume);
}

const int16_t *TapeSignal::waveTableFor(int64_t n, int volume) {
    volume = std::clamp(volume, 0, FULL_VOLUME);
    for (const auto &table : tables)
        if (table != nullptr && table->n == n && table->volume == volume)
            return table->samples.data();
    bool repeated = n == previousLength;
    previousLength = n;
    // Each sample frame must start at most one bit, as it does from 128 samples a frame up.
    if (n < PianocorderFrame::BIT_COUNT)
        return nullptr;
    std::shared_ptr<const TapeWaveTable> found = waveTableStore().find(n, volume);
    if (found == nullptr) {
        if (!repeated)
            return nullptr;
        auto made = std::make_shared<TapeWaveTable>();
        const int64_t period = 2 * n;
        const double radiansPerStep = std::numbers::pi / static_cast<double>(n);
        std::vector<double> sines(static_cast<size_t>(period));
        for (int64_t k = 0; k < period; k++)
            sines[static_cast<size_t>(k)] = std::sin(radiansPerStep * static_cast<double>(k));
        made->samples.assign(static_cast<size_t>(16 * n + 2 * COPY_FRAMES), 0);
        for (int wave = 0; wave < 4; wave++)
            for (int64_t u = 0; u < n; u++) {
                int64_t steps = (WAVES[wave].factor * u) % period;
                if (steps < 0)
                    steps += period;
                auto value = scaledSample(
                    static_cast<int16_t>(WAVES[wave].amplitude * sines[static_cast<size_t>(steps)]), volume);
                for (int signalChannel = 0; signalChannel < 2; signalChannel++)
                    made->samples[static_cast<size_t>((2 * wave + signalChannel) * 2 * n + 2 * u +
                                                      signalChannel)] = value;
            }
        made->n = n;
        made->volume = volume;
        waveTableStore().add(made);
        found = std::move(made);
    }
    tables[nextTable] = found;
    nextTable ^= 1;
    return found->samples.data();
}

void TapeSignal::write(const PianocorderFrame &frame, int16_t *block, int sampleFrames, bool swapChannels,
                       int volume) {
    if (block == nullptr || sampleFrames <= 0)
        return;
    const int signalChannel = swapChannels ? 0 : 1;
    const int64_t n = sampleFrames;
    const int64_t period = 2 * n; // one period of the sine in steps of pi / n
    const double radiansPerStep = std::numbers::pi / static_cast<double>(n);
    if (const int16_t *waves = waveTableFor(n, volume)) {
        writeFromTable(frame, waves, block, n, signalChannel);
        return;
    }
    double amplitude = 0.0;
    int64_t factor = 0;
    int64_t steps = 0; // factor x u, reduced to one period
    int b = -1;
    int64_t nextBitStart = 0; // sample u starts bit b + 1 once u x 128 >= (b + 1) x n
    for (int64_t u = 0; u < n; u++) {
        if (u * PianocorderFrame::BIT_COUNT >= nextBitStart) {
            b++;
            nextBitStart += n;
            if (frame.bit(b)) {
                amplitude = ONE_BIT_AMPLITUDE;
                factor = tapePolarity == 0 ? FULL_PERIOD_FACTOR : -FULL_PERIOD_FACTOR;
            } else {
                amplitude = ZERO_BIT_AMPLITUDE;
                factor = HALF_PERIOD_FACTOR * ZERO_BIT_SIGNS[tapePolarity + 2 * (b % 2)];
                tapePolarity ^= 1;
            }
            steps = (factor * u) % period;
        } else {
            steps += factor;
            if (steps >= period || steps <= -period)
                steps %= period;
        }
        if (steps < 0)
            steps += period;
        // sin(factor x pi x u / n) with the phase reduced exactly to one period, which keeps the
        // argument small; the tables hold the same values. The conversion truncates toward zero;
        // |value| never exceeds 16384.
        double sine = std::sin(radiansPerStep * static_cast<double>(steps));
        block[2 * u + signalChannel] = scaledSample(static_cast<int16_t>(amplitude * sine), volume);
        block[2 * u + (1 - signalChannel)] = 0;
    }
}

// Bit b covers the samples u with b x n <= u x 128 < (b + 1) x n. The waves of a byte's eight bits
// come from the byte and the polarity before it alone, and so from a table (the bits are as good as
// random, and a mispredicted branch per bit cost more than the bit's copy).
void TapeSignal::writeFromTable(const PianocorderFrame &frame, const int16_t *waves, int16_t *block,
                                int64_t n, int signalChannel) {
    const int16_t *layout = waves + signalChannel * 2 * n;
    const auto frames = static_cast<uint64_t>(n);
    const uint64_t waveStride = 4 * frames; // from one wave to the next of the same layout
    int polarity = tapePolarity;
    uint64_t start = 0;
    for (int byte = 0; byte < PianocorderFrame::BIT_COUNT / 8; byte++) {
        const uint32_t entry = BYTE_WAVES[static_cast<size_t>(polarity << 8 | frame.bytes[byte])];
        for (int k = 0; k < 8; k++) {
            const auto bitsSoFar = static_cast<uint64_t>(8 * byte + k + 1);
            const uint64_t end =
                (bitsSoFar * frames + PianocorderFrame::BIT_COUNT - 1) / PianocorderFrame::BIT_COUNT;
            const int16_t *wave = layout + ((entry >> (2 * k)) & 3) * waveStride;
            if (end - start <= COPY_FRAMES && start + COPY_FRAMES <= frames) {
                std::memcpy(block + 2 * start, wave + 2 * start, COPY_FRAMES * 2 * sizeof(int16_t));
            } else {
                uint64_t at = start;
                for (; at < end && at + COPY_FRAMES <= frames; at += COPY_FRAMES)
                    std::memcpy(block + 2 * at, wave + 2 * at, COPY_FRAMES * 2 * sizeof(int16_t));
                if (at < end)
                    std::memcpy(block + 2 * at, wave + 2 * at, (end - at) * 2 * sizeof(int16_t));
            }
            start = end;
        }
        polarity = static_cast<int>(entry >> 16);
    }
    tapePolarity = polarity;
}
