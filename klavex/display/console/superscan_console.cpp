// The Superscan display console's model: queue, interpreter, tick and lit test.
#include "klavex/display/console/superscan_console.h"

#include <algorithm>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/led_text.h"
#include "platform/messagebox/message_box.h"

// Turns a stream of display byte codes into the picture of an LED panel. Bytes fed in wait in a
// queue; a timer tick takes codes from it, writes glyphs into a ring of column cells and moves a
// running wipe, roll or scroll on by a step. The lit test then works out each LED from the cells
// and the interpreter state. displayLock guards cells and state, queueLock the queue and the
// custom message, timerLock the pending tick. Where displayLock and queueLock are held together,
// displayLock is taken first.
LiveLink<SuperscanConsole> SuperscanConsole::instance;

namespace {

int hexDigitValue(uint8_t digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return 0; // not a hexadecimal digit: the column gets no bits from it
}

// Bits 5 to 0 stand for the six columns of a character position from left to right, as in
// columnBit. Position 2 gives 252, whose low six bits 111100 hide the two right columns; -2 gives
// 15 and hides the two left ones; 6 and -6 both hide all six.
uint8_t wipeMaskFor(int position) {
    if (position == 0)
        return 63;
    if (position > 0)
        return static_cast<uint8_t>(63 << position);
    return static_cast<uint8_t>(63 >> -position);
}

} // namespace

SuperscanConsole::SuperscanConsole(SuperscanConsoleOptions options) : options(options) {
    // Start in the state reset() gives, so the model can be ticked before it is started.
    blankCells();
    resetInterpreter();
}

SuperscanConsole::~SuperscanConsole() {
    // No feed from the playback thread may still be inside this console when its parts go.
    instance.clearAndWait(this);
    stop();
}

// --- Queue ---------------------------------------------------------------------------------

void SuperscanConsole::feedByte(uint8_t b) {
    std::lock_guard<std::mutex> queueGuard(queueLock);
    if (missingArguments > 0) {
        // An argument (a glyph index, a cursor or speed character, a hex digit), never a code.
        missingArguments--;
        displayQueue.push_back(b);
        return;
    }
    if (b == SuperscanCode::CLEAR || b == SuperscanCode::CLEAR_KEEP_FAST) {
        // Everything queued before a clear is obsolete, except glyph definitions: later text may
        // still show those glyphs. The queue is walked code by code, so an argument byte is never
        // taken for a code; with no arguments missing, every queued code is complete.
        std::deque<uint8_t> kept;
        while (!displayQueue.empty()) {
            const uint8_t code = displayQueue.front();
            const std::size_t length = std::min(SuperscanCode::codeLength(code), displayQueue.size());
            for (std::size_t i = 0; i < length; i++) {
                if (code == SuperscanCode::DEFINE_GLYPH)
                    kept.push_back(displayQueue.front());
                displayQueue.pop_front();
            }
        }
        displayQueue = std::move(kept);
    }
    displayQueue.push_back(b);
    // DEFINE_GLYPH is 14 bytes long, so the next 13 bytes are queued as its arguments even if one
    // equals CLEAR.
    missingArguments = SuperscanCode::codeLength(b) - 1;
}

// Walks the queue code by code; the last step runs past the end by the number of arguments still
// to come. A queue holding SET_CURSOR alone gives 2 - 1 = 1. The caller must hold queueLock.
void SuperscanConsole::recountMissingArguments() {
    std::size_t i = 0;
    while (i < displayQueue.size())
        i += SuperscanCode::codeLength(displayQueue[i]);
    missingArguments = i - displayQueue.size();
}

bool SuperscanConsole::isBusy() {
    std::lock_guard<std::mutex> queueGuard(queueLock);
    return !displayQueue.empty();
}

std::size_t SuperscanConsole::queuedBytes() {
    std::lock_guard<std::mutex> queueGuard(queueLock);
    return displayQueue.size();
}

// Plain text gets CLEAR_KEEP_FAST and FAST_ON in front; a text with a caret is taken as a script
// and gets no such prefix. In a script "^B" becomes code 2 (CLEAR), "^X5" sets the cursor to
// position 5 and "^^" is a plain caret.
void SuperscanConsole::setCustomMessage(std::string_view userText) {
    const std::string text = toLedText(userText);
    std::string message;
    if (text.find('^') == std::string_view::npos) {
        message.push_back(static_cast<char>(SuperscanCode::CLEAR_KEEP_FAST));
        message.push_back(static_cast<char>(SuperscanCode::FAST_ON));
        message.append(text);
    } else {
        for (std::size_t i = 0; i < text.size(); i++) {
            char c = text[i];
            if (c != '^') {
                message.push_back(c);
                continue;
            }
            if (i + 1 >= text.size())
                break;
            char next = text[++i];
            if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'))
                message.push_back(static_cast<char>(next - 64));
            else if (next == '^')
                message.push_back('^');
        }
    }
    // A message that asks for the custom message would show itself for ever and keep the console
    // busy, so its own show-custom-message codes are dropped (arguments of other codes stay).
    std::string shown;
    for (std::size_t i = 0; i < message.size();) {
        const uint8_t code = static_cast<uint8_t>(message[i]);
        // A code cut short at the end of the message is copied as it stands; once expanded, it
        // takes its arguments from the bytes queued behind it.
        const std::size_t length = std::min(SuperscanCode::codeLength(code), message.size() - i);
        if (code != SuperscanCode::SHOW_CUSTOM_MESSAGE)
            shown.append(message, i, length);
        i += length;
    }
    std::lock_guard<std::mutex> queueGuard(queueLock);
    customMessageBytes = std::move(shown);
}

std::string SuperscanConsole::customMessage() {
    std::lock_guard<std::mutex> queueGuard(queueLock);
    return customMessageBytes;
}

// Takes the locks in the same order as tick(), so the two cannot block each other. Custom glyphs
// and the custom message survive a reset.
void SuperscanConsole::reset() {
    {
        std::lock_guard<std::mutex> displayGuard(displayLock);
        std::lock_guard<std::mutex> queueGuard(queueLock);
        displayQueue.clear();
        missingArguments = 0;
        blankCells();
        resetInterpreter();
    }
    redraw.set();
}

// --- Interpreter ---------------------------------------------------------------------------

void SuperscanConsole::blankCells() {
    for (int i = 0; i < RING_CELLS; i++)
        cells[i] = LedCell{0, 0, NOT_A_GLYPH, static_cast<uint8_t>(32 >> (i % GLYPH_WIDTH)), 0};
}

void SuperscanConsole::resetInterpreter() {
    current = State{};
    current.step = true;
    current.wipeMask = 63;
    current.blinkPhase = 1;
}

void SuperscanConsole::clearKeepFast() {
    blankCells();
    current.wipeMask = 63;
    current.inverse = false;
    current.negativeAttribute = false;
    current.blinkAttribute = false;
    current.layerB = false;
    current.origin = 0;
    current.wipePosition = 0;
    current.rollOffset = 0;
    current.wipeCounter = 0;
    current.rollCounter = 0;
    current.cursor = 0;
    current.step = true;
}

void SuperscanConsole::writeGlyph(const GlyphColumns &columns, uint32_t glyphCode) {
    // With origin 12 and cursor 3 the glyph starts at ring cell 30. Only this first cell records
    // the glyph code, which is where refreshGlyph() finds the glyph again.
    int first = (current.origin + GLYPH_WIDTH * current.cursor) % RING_CELLS;
    cells[first].glyphCode = glyphCode;
    for (int k = 0; k < GLYPH_WIDTH; k++) {
        LedCell &target = cells[(first + k) % RING_CELLS];
        // Shifted by 8, the top row's bit 6 becomes bit 14, the 0x4000 that lit() tests for row 0;
        // the room on both sides lets a roll shift rows out.
        uint32_t value = static_cast<uint32_t>(columns[k]) << 8;
        if (current.negativeAttribute)
            value = ~value;
        // A cell shows one layer at a time, so writing one blanks the other. Layer B records no
        // blink because lit() does not apply blinking to it.
        if (current.layerB) {
            target.layerA = 0;
            target.layerB = value;
        } else {
            target.layerA = value;
            target.layerB = 0;
            target.blink = current.blinkAttribute ? 1 : 0;
        }
    }
    if (current.cursor < POSITIONS)
        current.cursor++;
}

// Brings a redefined glyph up to date wherever it stands in the ring, rebuilding inversion and
// layer from the attribute bits stored with its index. True means that cells were rewritten and
// the panel needs a redraw.
bool SuperscanConsole::refreshGlyph(int index) {
    bool refreshed = false;
    const GlyphColumns &columns = customGlyphs[index];
    for (int i = 0; i < RING_CELLS;) {
        uint32_t code = cells[i].glyphCode;
        if (code == NOT_A_GLYPH || static_cast<int>(code & GLYPH_INDEX_MASK) != index) {
            i++;
            continue;
        }
        for (int k = 0; k < GLYPH_WIDTH; k++) {
            LedCell &target = cells[(i + k) % RING_CELLS];
            uint32_t value = static_cast<uint32_t>(columns[k]) << 8;
            if (code & GLYPH_NEGATIVE)
                value = ~value;
            if (code & GLYPH_LAYER_B)
                target.layerB = value;
            else
                target.layerA = value;
        }
        refreshed = true;
        i += GLYPH_WIDTH;
    }
    return refreshed;
}

// Must run before the glyph is written, since writing moves the cursor: the character that fills
// the last position then starts no scroll, and only the next one, written beyond the right edge,
// does.
void SuperscanConsole::startTextScroll() {
    if (current.cursor == POSITIONS)
        current.scrollCounter = GLYPH_WIDTH;
}

// The caller holds displayLock and queueLock and has checked that the queue is not empty. False
// leaves the queue untouched, so the same code is tried again at the next tick.
bool SuperscanConsole::applyNextCode(bool &endsTick, bool &customMessageShown) {
    using namespace SuperscanCode;
    const uint8_t code = displayQueue.front();
    const std::size_t length = codeLength(code);
    if (displayQueue.size() < length)
        return false; // its arguments have not all arrived
    // A custom message may itself ask for the custom message; expanding it once per tick keeps
    // such a message from filling the queue without end inside one tick.
    if (code == SHOW_CUSTOM_MESSAGE && customMessageShown)
        return false;
    uint8_t bytes[14];
    for (std::size_t i = 0; i < length; i++) {
        bytes[i] = displayQueue.front();
        displayQueue.pop_front();
    }
    // With either flag set, a roll or wipe code moves a single step: ROLL_UP sets its counter to 1
    // instead of 7, and seven codes make the full roll.
    const bool quick = current.step || current.fast;
    const uint32_t glyphAttributes =
        (current.layerB ? GLYPH_LAYER_B : 0u) | (current.negativeAttribute ? GLYPH_NEGATIVE : 0u);
    endsTick = false;

    if (code >= FIRST_CUSTOM_GLYPH) {
        startTextScroll();
        writeGlyph(customGlyphs[code - FIRST_CUSTOM_GLYPH], glyphAttributes | (code - FIRST_CUSTOM_GLYPH));
        endsTick = true;
        return true;
    }
    if (code >= FIRST_TEXT) {
        startTextScroll();
        writeGlyph(builtinFont[code], NOT_A_GLYPH);
        endsTick = true;
        return true;
    }
    switch (code) {
    case FAST_ON:
        current.fast = true;
        break;
    case CLEAR:
        current.fast = false;
        clearKeepFast();
        endsTick = true;
        break;
    case SHOW_CUSTOM_MESSAGE:
        // The message takes the code's place, before anything fed after it.
        displayQueue.insert(displayQueue.begin(), customMessageBytes.begin(), customMessageBytes.end());
        // The inserted message may end in an incomplete code that now claims bytes queued behind
        // it, so the number of missing arguments has to be worked out afresh.
        recountMissingArguments();
        customMessageShown = true;
        break;
    case ROLL_DOWN:
        current.rollCounter = quick ? -1 : -7;
        break;
    case FAST_OFF:
        current.fast = false;
        break;
    case INVERSE_OFF:
        current.inverse = false;
        endsTick = true;
        break;
    case PUT_CUSTOM_GLYPH:
        writeGlyph(customGlyphs[bytes[1]], glyphAttributes | bytes[1]);
        endsTick = true;
        break;
    case NEGATIVE_TOGGLE:
        current.negativeAttribute = !current.negativeAttribute;
        break;
    case WIPE_RIGHTWARD:
        // -6 and 6 both mean hidden, but the columns come back from the left only when counting
        // down from 6. From -6 the first step would reach -7, which wraps to 0 and shows
        // everything at once.
        if (current.wipePosition == -6)
            current.wipePosition = 6;
        current.wipeCounter = quick ? -1 : -6;
        break;
    case DEFINE_GLYPH: {
        GlyphColumns columns;
        for (int k = 0; k < GLYPH_WIDTH; k++)
            columns[k] =
                static_cast<uint8_t>(hexDigitValue(bytes[2 + 2 * k]) << 4 | hexDigitValue(bytes[3 + 2 * k]));
        customGlyphs[bytes[1]] = columns;
        endsTick = refreshGlyph(bytes[1]);
        break;
    }
    case PAUSE:
        current.pauseCounter = PAUSE_TICKS;
        break;
    case WIPE_LEFTWARD:
        if (current.wipePosition == 6)
            current.wipePosition = -6;
        current.wipeCounter = quick ? 1 : 6;
        break;
    case STEP_OFF:
        current.step = false;
        break;
    case INVERSE_ON:
        current.inverse = true;
        endsTick = true;
        break;
    case STEP_ON:
        current.step = true;
        break;
    case CLEAR_KEEP_FAST:
        clearKeepFast();
        endsTick = true;
        break;
    case WIPE_HIDE:
        current.wipeMask = 0;
        current.wipeCounter = 0;
        current.wipePosition = 6;
        endsTick = true;
        break;
    case ROLL_HIDE:
        current.rollCounter = 0;
        // 16 marks layer A as rolled out: shifted that far left, its bits lie above the seven row
        // bits 8 to 14.
        current.rollOffset = 16;
        endsTick = true;
        break;
    case ROLL_UP:
        current.rollCounter = quick ? 1 : 7;
        break;
    case EFFECTS_OFF:
        current.wipeMask = 63;
        current.wipePosition = 0;
        current.wipeCounter = 0;
        current.rollCounter = 0;
        current.rollOffset = 0;
        endsTick = true;
        break;
    case BLINK_TOGGLE:
        current.blinkAttribute = !current.blinkAttribute;
        break;
    case SET_CURSOR: {
        // The argument picks position and layer together, the reverse of cursorCharacter(): '5' is
        // position 5 on layer A, 'K' position 1 on layer B. An unknown character changes neither.
        const uint8_t c = bytes[1];
        if (c >= '0' && c <= '9') {
            current.cursor = c - '0';
            current.layerB = false;
        } else if (c >= 'A' && c <= 'I') {
            current.cursor = c - 'A' + 10;
            current.layerB = false;
        } else if (c >= 'J' && c <= 'Z') {
            current.cursor = c - 'J';
            current.layerB = true;
        } else if (c == '[') {
            current.cursor = 17;
            current.layerB = true;
        } else if (c == '\\' || c == ']') {
            current.cursor = 18;
            current.layerB = true;
        }
        break;
    }
    case SET_SPEED:
    default: // 0, 8, 17 and 26-31
        break;
    }
    return true;
}

// The sign of the counter gives the direction, its size the steps left. Counting from -6 up to 0
// takes the position from 6 down to 0, revealing one more column per step.
void SuperscanConsole::wipeStep() {
    if (current.wipeCounter > 0) {
        current.wipeCounter--;
        current.wipePosition++;
    } else {
        current.wipeCounter++;
        current.wipePosition--;
    }
    current.wipePosition %= 7; // the sign of the dividend stays: +-7 becomes 0
    current.wipeMask = wipeMaskFor(current.wipePosition);
}

void SuperscanConsole::rollStep() {
    if (current.rollCounter > 0) {
        // A roll up from hidden enters from below: 16 is replaced by -7 and the seven steps run -6
        // to 0. From plain view they run 1 to 6, and the seventh, 7, is stored as 16.
        if (current.rollOffset == 16)
            current.rollOffset = -7;
        current.rollOffset++;
        if (current.rollOffset >= 7)
            current.rollOffset = 16;
        current.rollCounter--;
    } else {
        if (current.rollOffset == 16)
            current.rollOffset = 7;
        current.rollOffset--;
        if (current.rollOffset <= -7)
            current.rollOffset = 16;
        current.rollCounter++;
    }
}

void SuperscanConsole::scrollStep() {
    // Moving the origin shifts the whole picture left without copying cells. The cell that leaves
    // must be blanked first, because it rejoins the ring beyond the right edge and can come into
    // view again.
    LedCell &leaving = cells[current.origin];
    leaving.layerA = 0;
    leaving.layerB = 0;
    leaving.blink = 0;
    current.origin = (current.origin + 1) % RING_CELLS;
    current.scrollCounter--;
}

bool SuperscanConsole::tick() {
    bool changed = false;
    {
        std::lock_guard<std::mutex> displayGuard(displayLock);
        if (current.blinkCountdown > 0) {
            current.blinkCountdown--;
        } else {
            current.blinkCountdown = BLINK_TICKS;
            current.blinkPhase = current.blinkPhase ? 0 : 1;
            changed = true;
        }
        {
            std::lock_guard<std::mutex> queueGuard(queueLock);
            bool customMessageShown = false;
            // Codes wait while an effect runs. Codes that show nothing by themselves are read on
            // in the same tick; the loop ends at the first that changes the panel. If the blink
            // phase has just flipped, changed is already true and at most one code is read.
            while (current.rollCounter == 0 && current.wipeCounter == 0 && current.scrollCounter == 0) {
                if (current.pauseCounter > 0) {
                    current.pauseCounter--;
                    break;
                }
                if (displayQueue.empty())
                    break;
                bool endsTick = false;
                if (!applyNextCode(endsTick, customMessageShown))
                    break;
                if (endsTick)
                    changed = true;
                if (changed)
                    break;
            }
        }
        if (current.wipeCounter != 0) {
            wipeStep();
            changed = true;
        }
        if (current.rollCounter != 0) {
            rollStep();
            changed = true;
        }
        if (current.scrollCounter > 0) {
            scrollStep();
            changed = true;
        }
    }
    if (changed)
        redraw.set();
    return changed;
}

// A backlog in fast mode shortens the tick by queued - 2 milliseconds, at most 15: with 20 ms, 10
// bytes give 12 ms and 17 or more give 5 ms. The result stops at 0.
int SuperscanConsole::nextTickDelay(int tickMilliseconds, bool fast, std::size_t queued) {
    int reduction = 0;
    if (fast && queued >= 2)
        reduction = queued <= 16 ? static_cast<int>(queued) - 2 : 15;
    return std::max(0, tickMilliseconds - reduction);
}

// --- Lit test ------------------------------------------------------------------------------

bool SuperscanConsole::lit(int row, int column) const {
    const uint32_t mask = 0x4000u >> row;
    const LedCell &c = cells[(current.origin + column) % RING_CELLS];
    uint32_t a = c.layerA;
    if (current.rollOffset > 0)
        a <<= current.rollOffset;
    else if (current.rollOffset < 0)
        a >>= -current.rollOffset;
    // Layer B is tested first and so ignores roll, wipe, inverse and blinking.
    if (c.layerB & mask)
        return true;
    const bool shown = (current.wipeMask & c.columnBit) != 0;
    if (!shown)
        return false;
    // In inverse display a blinking cell alternates between fully lit (phase 1) and the inverted
    // glyph (phase 0). Columns hidden by a wipe were already answered as dark above, while a
    // rolled-out glyph leaves its cell fully lit.
    if (current.inverse)
        return (c.blink && current.blinkPhase == 1) || !(a & mask);
    return (a & mask) && (!c.blink || current.blinkPhase == 1);
}

void SuperscanConsole::readPanel(LedPanel &panel) {
    std::lock_guard<std::mutex> displayGuard(displayLock);
    for (int row = 0; row < LedPanel::ROWS; row++)
        for (int column = 0; column < LedPanel::COLUMNS; column++)
            panel.setLit(row, column, lit(row, column));
}

LedPanel SuperscanConsole::panel() {
    LedPanel result;
    readPanel(result);
    return result;
}

SuperscanConsole::State SuperscanConsole::state() {
    std::lock_guard<std::mutex> displayGuard(displayLock);
    return current;
}

LedCell SuperscanConsole::cell(int ringIndex) {
    std::lock_guard<std::mutex> displayGuard(displayLock);
    return cells[((ringIndex % RING_CELLS) + RING_CELLS) % RING_CELLS];
}

GlyphColumns SuperscanConsole::customGlyph(int index) {
    std::lock_guard<std::mutex> displayGuard(displayLock);
    return customGlyphs[static_cast<uint8_t>(index)];
}

// --- Ticking -------------------------------------------------------------------------------

bool SuperscanConsole::scheduleTick(int delayMilliseconds) {
    platform::TimerThread *timers = options.timers ? options.timers : ownTimers.get();
    const bool available = !options.timingAvailable || options.timingAvailable();
    pendingTick = timers && available ? timers->schedule(delayMilliseconds, [this] { onTimer(); }) : 0;
    return pendingTick != 0;
}

void SuperscanConsole::onTimer() {
    tick();
    const std::size_t queued = queuedBytes();
    bool fast;
    {
        std::lock_guard<std::mutex> displayGuard(displayLock);
        fast = current.fast;
    }
    // Checking running and scheduling under one lock leaves stop() two cases: it finds the new
    // tick's id to cancel, or this function sees running false and signals timerStopped.
    std::lock_guard<std::mutex> timerGuard(timerLock);
    if (running.load() && scheduleTick(nextTickDelay(options.tickMilliseconds, fast, queued)))
        return;
    pendingTick = 0;
    timerStopped.set();
}

bool SuperscanConsole::start() {
    if (running.load())
        return true;
    if (!options.timers && !ownTimers)
        ownTimers = std::make_unique<platform::TimerThread>();
    running = true;
    instance.set(this);
    reset();
    std::lock_guard<std::mutex> timerGuard(timerLock);
    timerStopped.reset();
    if (!scheduleTick(options.tickMilliseconds)) {
        // Without ticks the queue would only grow and keep a finished song waiting for it.
        running = false;
        instance.clearAndWait(this);
        {
            std::lock_guard<std::mutex> queueGuard(queueLock);
            displayQueue.clear();
            missingArguments = 0;
        }
        platform::showMessageBox(
            "Unable to establish timing services!\r\nThe Superscan Display Console cannot function.",
            "Pianocorder Error", platform::MESSAGEBOX_OK | platform::MESSAGEBOX_ICONERROR);
        return false;
    }
    tickEverScheduled = true;
    return true;
}

void SuperscanConsole::stop() {
    running = false;
    platform::TimerThread::TimerId id;
    {
        // The lock is let go before the wait below, because a tick in progress needs it in
        // onTimer() to signal timerStopped.
        std::lock_guard<std::mutex> timerGuard(timerLock);
        if (!tickEverScheduled)
            return;
        tickEverScheduled = false;
        id = pendingTick;
    }
    platform::TimerThread *timers = options.timers ? options.timers : ownTimers.get();
    // A tick still pending will never run: it cannot report the stop itself.
    if (timers->cancel(id))
        timerStopped.set();
    timerStopped.wait();
}
