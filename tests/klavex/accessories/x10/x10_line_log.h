// Reading the virtual serial port's line log back into X-10 line states and bits.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct LineChange {
    int64_t milliseconds;
    bool rts;
    bool dtr;
};

inline std::vector<LineChange> readLineLog(const std::string &path) {
    std::vector<LineChange> changes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        LineChange change{};
        int rts = -1, dtr = -1;
        long long milliseconds = 0;
        if (std::sscanf(line.c_str(), "%lld\tRTS=%d DTR=%d", &milliseconds, &rts, &dtr) == 3) {
            change.milliseconds = milliseconds;
            change.rts = rts == 1;
            change.dtr = dtr == 1;
            changes.push_back(change);
        } else {
            changes.push_back({-1, false, false}); // a damaged line shows up as a bad state
        }
    }
    return changes;
}

// One line state as the transmitter sets it: two line operations.
struct LineState {
    int64_t milliseconds; // when it was reached
    int state;            // 0 reset, 1 one bit, 2 zero bit, 3 idle; -1 when the operations were wrong
};

// Each state is two line operations in a fixed order: 0 RTS low then DTR low, 1 RTS high then
// DTR low, 2 DTR high then RTS low, 3 RTS high then DTR high. A pair of log lines that is not
// exactly one of these from the lines before gives state -1.
inline std::vector<LineState> lineStates(const std::vector<LineChange> &changes) {
    struct Operation {
        bool rtsLine;
        bool high;
    };
    const Operation operations[4][2] = {{{true, false}, {false, false}},
                                        {{true, true}, {false, false}},
                                        {{false, true}, {true, false}},
                                        {{true, true}, {false, true}}};
    auto apply = [](LineChange lines, Operation operation) {
        (operation.rtsLine ? lines.rts : lines.dtr) = operation.high;
        return lines;
    };
    auto same = [](const LineChange &a, const LineChange &b) { return a.rts == b.rts && a.dtr == b.dtr; };

    std::vector<LineState> states;
    LineChange lines{0, true, true}; // a freshly opened port
    for (size_t i = 0; i + 1 < changes.size(); i += 2) {
        int found = -1;
        for (int state = 0; state < 4; state++) {
            LineChange middle = apply(lines, operations[state][0]);
            LineChange end = apply(middle, operations[state][1]);
            if (same(changes[i], middle) && same(changes[i + 1], end))
                found = state;
        }
        if (changes[i].milliseconds != changes[i + 1].milliseconds)
            found = -1;
        states.push_back({changes[i + 1].milliseconds, found});
        lines = changes[i + 1];
    }
    if (changes.size() % 2 != 0)
        states.push_back({-1, -1});
    return states;
}

// One X-10 command read back from the line states of one port opening.
struct SentCommand {
    uint16_t word = 0;
    std::string problem; // empty when the signalling was exactly right
};

// Reads a command that starts at states[position]: reset (state 0 at 0 ms, state 3 at 100 ms),
// then two transmissions of 40 bits (header 0xD5AA, word, footer 0xAD), each bit a 1 ms pulse
// followed by 1 ms idle, the second transmission 1000 ms after the first. Moves position on.
inline SentCommand readCommand(const std::vector<LineState> &states, size_t &position) {
    SentCommand command;
    const size_t length = 2 + 2 * 80;
    if (position + length > states.size()) {
        command.problem = "incomplete command of " + std::to_string(states.size() - position) + " states";
        position = states.size();
        return command;
    }
    const LineState *s = &states[position];
    position += length;
    if (s[0].state != 0 || s[0].milliseconds != 0 || s[1].state != 3 || s[1].milliseconds != 100) {
        command.problem = "no reset";
        return command;
    }
    uint64_t bits[2] = {0, 0};
    for (int k = 0; k < 80; k++) {
        const LineState &pulse = s[2 + 2 * k];
        const LineState &idle = s[3 + 2 * k];
        int copy = k / 40;
        int64_t expected = 200 + copy * (80 + 1000) + 2 * (k % 40);
        if ((pulse.state != 1 && pulse.state != 2) || idle.state != 3) {
            command.problem = "bit " + std::to_string(k) + " is not a pulse";
            return command;
        }
        if (pulse.milliseconds != expected || idle.milliseconds != expected + 1) {
            command.problem = "bit " + std::to_string(k) + " at " + std::to_string(pulse.milliseconds) +
                              " ms, expected " + std::to_string(expected);
            return command;
        }
        bits[copy] = (bits[copy] << 1) | (pulse.state == 1 ? 1 : 0);
    }
    if (bits[0] != bits[1])
        command.problem = "the two transmissions differ";
    else if ((bits[0] >> 24) != 0xD5AA || (bits[0] & 0xFF) != 0xAD)
        command.problem = "wrong header or footer";
    command.word = static_cast<uint16_t>(bits[0] >> 8);
    return command;
}

// Every command in a line log, in order.
inline std::vector<SentCommand> sentCommands(const std::string &logPath) {
    std::vector<LineState> states = lineStates(readLineLog(logPath));
    std::vector<SentCommand> commands;
    size_t position = 0;
    while (position < states.size())
        commands.push_back(readCommand(states, position));
    return commands;
}
