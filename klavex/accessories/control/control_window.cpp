/*
 * Shows three sliders for tempo, volume and transposition and keeps them in step with the live
 * values the playback shares. A moved slider arrives in childEvent(), which turns its position
 * into a value, stores that and rewrites the caption. Keys and outside callers go the other way:
 * they step the live value first, and refresh() then sets slider and caption from it. Calls from
 * another thread reach the controls as posted messages. The constructor builds the children,
 * onInit() makes the window reachable through two links, and the destructor clears both links
 * before anything else.
 */
#include "klavex/accessories/control/control_window.h"

#include <algorithm>
#include <cmath>

#include "klavex/accessories/control/live_adjustments.h"
#include "klavex/accessories/quickmove/quickmove.h"
#include "klavex/accessories/x10/x10_settings.h"
#include "klavex/settings/settings.h"
#include "platform/window/event_loop.h"
#include "runtime/hostapi.h"
#include "runtime/servicei.h"
#include "toolkit/skin.h"

// Set in onInit() and cleared in the destructor, so it leads to a window just while that window
// can be used. Callers must be ready for there being none, as the quick move below is with its
// null default.
LiveLink<ControlWindow> ControlWindow::instance;

namespace {

using S = StylePosWnd;

// Posted to the window itself when a value changed on another thread; param1 is what to refresh.
constexpr int REFRESH_MESSAGE = 0x7E01;

// Positions run from 0 to 65535, so the upper part has 32767 steps above this one and the lower
// part 32768 below it.
constexpr int SLIDER_MIDDLE = 32768;
// Small enough that the captions and range labels stay apart down to the minimum width.
constexpr int TEXT_SIZE = 14;

constexpr EdgeRule rule(int scalar, int style, BaseWnd *lock = nullptr) {
    return {scalar, style, lock};
}

// The child is left null here. It must be filled in before the entry goes to addChild(), as
// addPlaced() and the constructor do.
ChildEntry placed(EdgeRule left, EdgeRule top, EdgeRule right, EdgeRule bottom) {
    return {nullptr, left, top, right, bottom, 0};
}

// Adds child to layout with the placement's rules.
template <class Child> Child *addPlaced(StylePosWnd &layout, Child *child, const ChildEntry &placement) {
    ChildEntry entry = placement;
    entry.child = child;
    layout.addChild(entry);
    return child;
}

} // namespace

ControlWindowActions defaultControlWindowActions() {
    ControlWindowActions actions;
    actions.quickMove = [](int folderNumber, bool showErrors) {
        // The move takes a while and talks to the host: it runs outside the link, so that the
        // window's end never waits for it.
        Dispatchable *playlists = ControlWindow::instance.withOr<Dispatchable *>(
            nullptr, [](ControlWindow &window) { return window.getPlaylists(); });
        quickMoveFile(playlists, folderNumber, showErrors);
    };
    // The settings are read inside the function, at each key press, not once when the actions are
    // made.
    actions.superscanPowerOn = [] { powerSuperscanOnNow(currentX10Settings()); };
    actions.pianoPowerOn = [] { powerPianoOnNow(currentX10Settings()); };
    return actions;
}

// The children must exist before setTempoRange() at the end, because that call writes the two
// range labels and refreshes all three sliders and captions.
ControlWindow::ControlWindow(ControlWindowActions windowActions) : actions(std::move(windowActions)) {
    setName("Pianocorder Control");
    setPreference(SizePreference::suggestedWidth, 350);
    setPreference(SizePreference::suggestedHeight, 200);
    setPreference(SizePreference::minimumWidth, 240);
    setPreference(SizePreference::minimumHeight, 150);
    setPreference(SizePreference::maximumWidth, -1);
    setPreference(SizePreference::maximumHeight, -1);

    // A window of no size at the vertical centre: the volume row hangs from it.
    auto *centre = new BaseWnd;
    ChildEntry centreEntry =
        placed(rule(0, S::FROM_LEFT_TOP), rule(0, S::CENTER), rule(0, S::FROM_LEFT_TOP), rule(0, S::CENTER));
    centreEntry.child = centre;
    addChild(centreEntry);

    // The left and right edges keep 10 from the window's sides. A label at the left runs from 10
    // to 60, which makes it 50 wide like the one at the right.
    EdgeRule left = rule(10, S::FROM_OWN_SIDE);
    EdgeRule right = rule(-10, S::FROM_OWN_SIDE);
    EdgeRule labelRight = rule(60, S::FROM_LEFT_TOP);
    EdgeRule labelLeft = rule(50, S::LOOSE); // 50 wide, from the right edge

    EdgeRule tempoTop = rule(10, S::FROM_OWN_SIDE), tempoBottom = rule(30, S::FROM_LEFT_TOP);
    // The caption takes the whole row and shares it with the two labels, so it is centred in the
    // window and not in the space between them.
    tempoCaptionText = addText("", placed(left, tempoTop, right, tempoBottom));
    tempoMinText = addText("", placed(left, tempoTop, labelRight, tempoBottom));
    tempoMaxText = addText("", placed(labelLeft, tempoTop, right, tempoBottom));
    tempoSlider = addSlider(TEMPO_SLIDER_ID, "Adjusts the Pianocorder playback tempo",
                            placed(left, rule(35, S::FROM_LEFT_TOP), right, rule(50, S::FROM_LEFT_TOP)));

    // The text row ends at the centre line and begins 20 above it; the slider lies from 5 to 20
    // below it. Both are tied to the centre window, so they move together when the height changes.
    EdgeRule volumeTop = rule(-20, S::LOCK_TOP, centre), volumeBottom = rule(0, S::LOCK_TOP, centre);
    volumeCaptionText = addText("", placed(left, volumeTop, right, volumeBottom));
    // The volume and transposition limits are fixed, so these labels are not kept. The tempo
    // labels are members because setTempoRange() rewrites them for each range.
    addText("-32", placed(left, volumeTop, labelRight, volumeBottom));
    addText("+32", placed(labelLeft, volumeTop, right, volumeBottom));
    volumeSlider =
        addSlider(VOLUME_SLIDER_ID, "Adjusts the Pianocorder playback volume",
                  placed(left, rule(5, S::LOCK_TOP, centre), right, rule(20, S::LOCK_TOP, centre)));

    // This row hangs from the bottom edge: the text is 20 high and ends 30 above it, the slider is
    // 15 high and ends 10 above it.
    EdgeRule transposeTop = rule(20, S::LOOSE), transposeBottom = rule(-30, S::FROM_OWN_SIDE);
    transposeCaptionText =
        addText("", placed(left, transposeTop, rule(0, S::FROM_OWN_SIDE), transposeBottom));
    addText("-12", placed(left, transposeTop, labelRight, transposeBottom));
    addText("+12", placed(labelLeft, transposeTop, right, transposeBottom));
    transposeSlider = addSlider(TRANSPOSE_SLIDER_ID, "Transposes the music up or down",
                                placed(left, rule(15, S::LOOSE), right, rule(-10, S::FROM_OWN_SIDE)));

    // Without the host's api the pointer is not filled in here. The destructor gives the service
    // back under the same test.
    if (api != nullptr)
        playlists = takeServiceInstance(api->getServiceByGuid(HOST_PLAYLISTS_SERVICE_GUID));
    setTempoRange(LIVE_TEMPO_MIN, LIVE_TEMPO_MAX);
}

// The links are cleared first, and each call waits for users still inside, so no other thread is
// working with the window when the service is released and the members go away.
ControlWindow::~ControlWindow() {
    currentControlWindow.clearAndWait(this);
    instance.clearAndWait(this);
    if (playlists != nullptr && api != nullptr)
        api->releaseService(playlists);
}

TextBar *ControlWindow::addText(const char *text, const ChildEntry &placement) {
    auto *bar = new TextBar;
    bar->setName(text);
    bar->setCentered(true);
    bar->setFontSize(TEXT_SIZE);
    return addPlaced(*this, bar, placement);
}

// The notify id is what childEvent() later uses to tell the three sliders apart.
SliderWnd *ControlWindow::addSlider(int notifyId, const char *tip, const ChildEntry &placement) {
    auto *slider = new SliderWnd;
    slider->setNotifyId(notifyId);
    slider->setTip(tip);
    return addPlaced(*this, slider, placement);
}

int ControlWindow::onInit() {
    StylePosWnd::onInit();
    // The live values may have changed since the constructor drew them, so they are shown again
    // before others can reach the window.
    refresh(Refresh::all);
    // Only now may the remote and the converter reach the window: from here on they post to it.
    instance.set(this);
    // The links are set before the stored range is read. In the opposite order, a song opened
    // between the two steps would find no window to post to, and its range would be missed. A
    // stored 0 means that there is no range yet.
    currentControlWindow.set(this);
    // The playing song's range came before the window; one opened from now on is posted to it.
    if (int32_t range = currentTempoRange.load(); range != 0)
        setPackedTempoRange(range);
    return 1;
}

int ControlWindow::onPaint(platform::Surface &canvas) {
    canvas.fillRect(getClientRect(), skin::colour("studio.window.background"));
    return StylePosWnd::onPaint(canvas);
}

// --- Values and positions ---------------------------------------------------------------

int32_t ControlWindow::tempoToPosition(int tempo, int min, int mid, int max) {
    // The parts below and above mid are scaled separately, so mid sits at the slider's middle even
    // when the range is uneven. With 50, 100 and 200, a tempo of 75 gives 25 / 50 * 32768 = 16384,
    // and 150 gives 32768 + 50 / 100 * 32767, rounded to 49152.
    double position;
    if (tempo < mid)
        position = mid == min ? 0 : double(tempo - min) / (mid - min) * SLIDER_MIDDLE;
    else if (max == mid) // no room above the middle: the middle shows the tempo
        position = tempo > mid ? SliderWnd::MAX_POSITION : SLIDER_MIDDLE;
    else
        position = SLIDER_MIDDLE + double(tempo - mid) / (max - mid) * 32767;
    // The live tempo can lie outside the range of the current song; the thumb then stops at the
    // end of the slider.
    return static_cast<int32_t>(std::clamp<long>(std::lround(position), 0, SliderWnd::MAX_POSITION));
}

// The reverse of tempoToPosition(), again in two parts. With 50, 100 and 200, position 49152 gives
// 100 + 100 * 16384 / 32768 = 150, and 65535 gives 199.997, which rounds to 200.
int ControlWindow::positionToTempo(int32_t position, int min, int mid, int max) {
    double tempo = position > 32767 ? mid + double(max - mid) * (position - SLIDER_MIDDLE) / SLIDER_MIDDLE
                                    : min + double(mid - min) * position / SLIDER_MIDDLE;
    return static_cast<int>(std::lround(tempo));
}

// Spreads the 64 steps from -32 to +32 over the slider: 0 lands on 32767.5, which rounds up to the
// middle at 32768.
int32_t ControlWindow::volumeToPosition(int volume) {
    return static_cast<int32_t>(std::lround((volume + VOLUME_LIMIT) / 64.0 * SliderWnd::MAX_POSITION));
}

int ControlWindow::positionToVolume(int32_t position) {
    // Below the middle the cast cuts towards zero, so -32 is read at position 0 alone and position
    // 1 already gives -31. From the middle on the value is rounded to the nearest: position 48000
    // is 14.88 and gives 15. This is why a value does not always come back from its own position;
    // childEvent() makes up for that.
    double volume = position * 64.0 / SliderWnd::MAX_POSITION - VOLUME_LIMIT;
    return position < SLIDER_MIDDLE ? static_cast<int>(volume) : static_cast<int>(std::floor(volume + 0.5));
}

int32_t ControlWindow::transposeToPosition(int transpose) {
    return static_cast<int32_t>(std::lround((transpose + TRANSPOSE_LIMIT) / 24.0 * SliderWnd::MAX_POSITION));
}

// 25 bands of 65536 / 25 positions: the first band whose upper end is not below the position.
int ControlWindow::positionToTranspose(int32_t position) {
    // Rounds the division up and takes one off. Position 32768 gives 884735 / 65536 = 13, less one
    // is band 12, which is 0 half steps. Position 0 comes out as band -1, which the clamp turns
    // into the first band, -12; 65535 falls in band 24, which is +12.
    int64_t band = (int64_t{25} * std::max(0, position) + 65535) / 65536 - 1;
    return static_cast<int>(std::clamp<int64_t>(band, 0, 24)) - TRANSPOSE_LIMIT;
}

String ControlWindow::tempoCaption(int tempo) {
    return StringPrintf("Tempo : %d%%", tempo);
}

String ControlWindow::volumeCaption(int volume) {
    return StringPrintf("Volume : %s%d", volume >= 1 ? "+" : "", volume);
}

String ControlWindow::transposeCaption(int transpose) {
    return StringPrintf("Transposition : %s%d half step%s", transpose >= 1 ? "+" : "", transpose,
                        transpose == 1 || transpose == -1 ? "" : "s");
}

// --- Adjustments ------------------------------------------------------------------------

void ControlWindow::changeTempo(int delta) {
    // The step is bounded by the range of the current song, not by the fixed live limits. The live
    // value is changed before the refresh is asked for, because refresh() carries no value and
    // reads whatever is live when it runs.
    stepLiveTempo(delta, tempoMin, tempoMax);
    refreshOnWindowThread(Refresh::tempo);
}

void ControlWindow::changeVolume(int delta) {
    stepLiveVolume(delta);
    refreshOnWindowThread(Refresh::volume);
}

void ControlWindow::changeTranspose(int delta) {
    stepLiveTranspose(delta);
    refreshOnWindowThread(Refresh::transpose);
}

void ControlWindow::resetAdjustments() {
    resetLiveValues();
    refreshOnWindowThread(Refresh::all);
}

void ControlWindow::setTempoRange(int min, int max) {
    tempoMin = min;
    tempoMax = max;
    // Normal speed belongs in the middle of the slider. A range that ends below 100 does not
    // contain it, so its own midpoint is used: 40 to 80 gives 60. With a maximum of exactly 100
    // the middle is also the top, the case tempoToPosition() treats separately.
    tempoMid = max < 100 ? (min + max) / 2 : 100;
    tempoMinText->setName(StringPrintf("%u%%", static_cast<unsigned>(min)).getValueSafe());
    tempoMaxText->setName(StringPrintf("%u%%", static_cast<unsigned>(max)).getValueSafe());
    refresh(Refresh::all);
}

// The minimum is in the upper 16 bits and the maximum in the lower: 0x003200C8 is 50 to 200. The
// mask after the shift drops the sign bits that widening to 64 bits can add.
void ControlWindow::setPackedTempoRange(int64_t range) {
    setTempoRange(static_cast<int>((range >> 16) & 0xFFFF), static_cast<int>(range & 0xFFFF));
}

// An action that was left empty makes the call do nothing.
void ControlWindow::quickMove(int folderNumber, bool showErrors) {
    if (actions.quickMove)
        actions.quickMove(folderNumber, showErrors);
}

// Off the window thread the window's state is never touched: the refresh is posted to it. A
// window not made yet shows the live values when it is.
void ControlWindow::refreshOnWindowThread(Refresh what) {
    if (platform::onEventLoopThread())
        refresh(what);
    else if (platform::Window *osWindow = getOsWindow())
        osWindow->post(REFRESH_MESSAGE, static_cast<int64_t>(what));
}

void ControlWindow::refresh(Refresh what) {
    if (what == Refresh::tempo || what == Refresh::all) {
        // The live value is read once into a local, so slider and caption agree even if another
        // thread changes it in between. The same holds for the two below.
        int tempo = liveTempoPercent;
        tempoSlider->setPosition(tempoToPosition(tempo, tempoMin, tempoMid, tempoMax), 0);
        tempoCaptionText->setName(tempoCaption(tempo).getValueSafe());
    }
    if (what == Refresh::volume || what == Refresh::all) {
        int volume = liveVolumeOffset;
        volumeSlider->setPosition(volumeToPosition(volume), 0);
        volumeCaptionText->setName(volumeCaption(volume).getValueSafe());
    }
    if (what == Refresh::transpose || what == Refresh::all) {
        int transpose = liveTransposeOffset;
        transposeSlider->setPosition(transposeToPosition(transpose), 0);
        transposeCaptionText->setName(transposeCaption(transpose).getValueSafe());
    }
}

ControlWindow::SliderParts ControlWindow::sliderParts(int id) {
    switch (id) {
    case TEMPO_SLIDER_ID:
        return {tempoSlider, tempoCaptionText, &liveTempoPercent};
    case VOLUME_SLIDER_ID:
        return {volumeSlider, volumeCaptionText, &liveVolumeOffset};
    case TRANSPOSE_SLIDER_ID:
        return {transposeSlider, transposeCaptionText, &liveTransposeOffset};
    default:
        // An unknown id gives a null slider. childEvent() compares it with a child that is not
        // null, so such an event is ignored.
        return {};
    }
}

int ControlWindow::childEvent(BaseWnd *child, int code, int32_t p1, int32_t p2) {
    if (child == nullptr || (code != SliderNotify::moved && code != SliderNotify::released))
        return StylePosWnd::childEvent(child, code, p1, p2);
    const int id = child->getNotifyId();
    SliderParts parts = sliderParts(id);
    if (parts.slider != child)
        return 0;
    // A drag remembers the value it started from. The conversions between values and positions
    // do not all come back (-31 shows at 1024, which reads as -30), so the position the drag
    // started at, where a plain click or a cancel leaves the thumb, gives back that value itself.
    DragStart &start = dragStarts[id];
    // A position of -1 means that no drag is recorded. The start must be taken before the live
    // value is overwritten further down, as the first event of a drag is the last moment at which
    // the old value can still be read.
    if (start.position == -1 && parts.slider->getSavedPosition() != -1)
        start = {parts.slider->getSavedPosition(), parts.live->load()};
    int value = 0;
    // With a volume of -31 the thumb stands at 1024. A plain click there reports 1024 again and
    // keeps -31, where the conversion would have changed it to -30.
    if (start.position != -1 && p1 == start.position)
        value = start.value;
    else if (id == TEMPO_SLIDER_ID)
        value = positionToTempo(p1, tempoMin, tempoMid, tempoMax);
    else if (id == VOLUME_SLIDER_ID)
        value = positionToVolume(p1);
    else
        value = positionToTranspose(p1);
    // The drag is over, so its start is forgotten. Otherwise the next drag would keep the old
    // start and could bring back an outdated value. The value for this event has already been
    // taken from it above.
    if (!parts.slider->isDragging())
        start = DragStart{};
    *parts.live = value;
    String text = id == TEMPO_SLIDER_ID    ? tempoCaption(value)
                  : id == VOLUME_SLIDER_ID ? volumeCaption(value)
                                           : transposeCaption(value);
    // Just the caption is rewritten here: the thumb is already where the user put it, and setting
    // it from the value could make it jump.
    parts.caption->setName(text.getValueSafe());
    return 1;
}

// --- Keyboard and messages --------------------------------------------------------------

int ControlWindow::onKeyDown(platform::Key key) {
    using platform::Key;
    switch (key) {
    case Key::f1:
    case Key::f2:
    case Key::f3:
    case Key::f4:
        // The distance from F1 gives the folder number, so F1 to F4 stand for folders 1 to 4. True
        // asks for errors to be shown.
        quickMove(static_cast<int>(key) - static_cast<int>(Key::f1) + 1, true);
        break;
    case Key::f11:
        if (actions.superscanPowerOn)
            actions.superscanPowerOn();
        break;
    case Key::f12:
        if (actions.pianoPowerOn)
            actions.pianoPowerOn();
        break;
    default:
        return StylePosWnd::onKeyDown(key);
    }
    // The base class sees a handled key too, but its answer is dropped and 1 is returned. For
    // other keys the answer of the base class counts.
    StylePosWnd::onKeyDown(key);
    return 1;
}

// Works on the typed character and not on the key, so ',' and '<' can do different things though
// many keyboards have them on one key. The letters are taken in both cases, so Caps Lock makes no
// difference to them.
int ControlWindow::onChar(char32_t character) {
    switch (character) {
    case U',':
        changeVolume(-1);
        break;
    case U'.':
        changeVolume(+1);
        break;
    case U'<':
        changeTranspose(-1);
        break;
    case U'>':
        changeTranspose(+1);
        break;
    case U'm':
    case U'M':
        changeTempo(+1);
        break;
    case U'n':
    case U'N':
        changeTempo(-1);
        break;
    case U'`':
    case U'~':
        resetAdjustments();
        break;
    default:
        return StylePosWnd::onChar(character);
    }
    StylePosWnd::onChar(character);
    return 1;
}

// Without a system window the message is dropped.
void ControlWindow::postMessage(int32_t message, intptr_t firstParameter, intptr_t secondParameter) {
    if (getOsWindow() != nullptr)
        getOsWindow()->post(message, firstParameter, secondParameter);
}

// Here the requests from other threads arrive on the window's own thread, where the controls may
// be touched. The first parameter is the packed range for one message and the Refresh value for
// the other; the rest goes to the base class.
int ControlWindow::onPostedMessage(int message, int64_t param1, int64_t param2) {
    if (message == TEMPO_RANGE_MESSAGE) {
        setPackedTempoRange(param1);
        return 1;
    }
    if (message == REFRESH_MESSAGE) {
        refresh(static_cast<Refresh>(param1));
        return 1;
    }
    return StylePosWnd::onPostedMessage(message, param1, param2);
}
