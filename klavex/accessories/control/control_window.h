// ControlWindow: the "Pianocorder Control" window. Three sliders act on the live tempo, volume
// offset and transposition; captions and range labels show the values; keys step the values,
// run QuickMove (F1-F4) and switch the X-10 units (F11, F12). The converter tells it the tempo
// range with window message 5745.
//
// The adjust operations may be called from any thread (the remote's): they change the live
// value at once and bring the display up to date on the window thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "klavex/playback/converter/display_links.h"
#include "runtime/live_adjustment_codes.h"
#include "runtime/live_link.h"
#include "toolkit/slider.h"
#include "toolkit/styleposwnd.h"
#include "toolkit/textbar.h"

// Posted to the control window with (min << 16) | max: the tempo range of the song that opened.
inline constexpr int TEMPO_RANGE_MESSAGE = CONTROL_WINDOW_TEMPO_RANGE_MESSAGE;

// What the keys F1-F4, F11 and F12 do outside the window.
struct ControlWindowActions {
    std::function<void(int folderNumber, bool showErrors)> quickMove; // none: the keys do nothing
    std::function<void()> superscanPowerOn;                           // F11
    std::function<void()> pianoPowerOn;                               // F12
};

// The real actions: QuickMove through the live window's playlist service, and X-10 power
// commands with the component's settings.
ControlWindowActions defaultControlWindowActions();

class ControlWindow : public StylePosWnd, public ControlWindowLink {
  public:
    static constexpr int TEMPO_SLIDER_ID = 0;
    static constexpr int VOLUME_SLIDER_ID = 1;
    static constexpr int TRANSPOSE_SLIDER_ID = 2;
    static constexpr int VOLUME_LIMIT = LIVE_VOLUME_LIMIT;
    static constexpr int TRANSPOSE_LIMIT = LIVE_TRANSPOSE_LIMIT;

    // The live control window; the remote and QuickMove reach it only through this link, and the
    // converter through currentControlWindow, both set once the window is initialised and cleared
    // before it goes.
    static LiveLink<ControlWindow> instance;

    explicit ControlWindow(ControlWindowActions actions = defaultControlWindowActions());
    ~ControlWindow() override;

    void changeTempo(int delta);
    void changeVolume(int delta);
    void changeTranspose(int delta);
    void resetAdjustments();
    void setTempoRange(int min, int max);
    // The range as message 5745 carries it: (min << 16) | max.
    void setPackedTempoRange(int64_t range);
    void quickMove(int folderNumber, bool showErrors);
    std::function<void(int, bool)> quickMoveAction() const { return actions.quickMove; }
    // A window message posted from any thread (the converter's tempo range).
    void postMessage(int32_t message, intptr_t firstParameter, intptr_t secondParameter) override;

    int getTempoMin() const { return tempoMin; }
    int getTempoMax() const { return tempoMax; }
    int getTempoMid() const { return tempoMid; }
    Dispatchable *getPlaylists() const { return playlists; }

    // The conversions between values and slider positions.
    static int32_t tempoToPosition(int tempo, int min, int mid, int max);
    static int positionToTempo(int32_t position, int min, int mid, int max);
    static int32_t volumeToPosition(int volume);
    static int positionToVolume(int32_t position);
    static int32_t transposeToPosition(int transpose);
    static int positionToTranspose(int32_t position);
    // The captions' texts.
    static String tempoCaption(int tempo);
    static String volumeCaption(int volume);
    static String transposeCaption(int transpose);

    TextBar &tempoCaptionBar() { return *tempoCaptionText; }
    TextBar &volumeCaptionBar() { return *volumeCaptionText; }
    TextBar &transposeCaptionBar() { return *transposeCaptionText; }
    TextBar &tempoMinimumLabel() { return *tempoMinText; }
    TextBar &tempoMaximumLabel() { return *tempoMaxText; }
    SliderWnd &tempoSliderWnd() { return *tempoSlider; }
    SliderWnd &volumeSliderWnd() { return *volumeSlider; }
    SliderWnd &transposeSliderWnd() { return *transposeSlider; }

    int childEvent(BaseWnd *child, int code, int32_t p1, int32_t p2) override;

  protected:
    int onInit() override;
    int onPaint(platform::Surface &canvas) override;
    int onKeyDown(platform::Key key) override;
    int onChar(char32_t character) override;
    int onPostedMessage(int message, int64_t param1, int64_t param2) override;

  private:
    enum class Refresh { tempo, volume, transpose, all };
    void refresh(Refresh what);
    void refreshOnWindowThread(Refresh what);
    // A slider with its caption and the live value it sets; all null for another id.
    struct SliderParts {
        SliderWnd *slider = nullptr;
        TextBar *caption = nullptr;
        std::atomic<int32_t> *live = nullptr;
    };
    SliderParts sliderParts(int id);
    TextBar *addText(const char *text, const ChildEntry &placement);
    SliderWnd *addSlider(int notifyId, const char *tip, const ChildEntry &placement);

    ControlWindowActions actions;
    TextBar *tempoCaptionText;
    TextBar *tempoMinText;
    TextBar *tempoMaxText;
    TextBar *volumeCaptionText;
    TextBar *transposeCaptionText;
    SliderWnd *tempoSlider;
    SliderWnd *volumeSlider;
    SliderWnd *transposeSlider;
    // Read by the adjust operations on other threads.
    std::atomic<int> tempoMin{LIVE_TEMPO_MIN};
    std::atomic<int> tempoMax{LIVE_TEMPO_MAX};
    std::atomic<int> tempoMid{LIVE_TEMPO_NORMAL};
    Dispatchable *playlists = nullptr;
    // Per slider, by notification id: the position a drag started at and the live value then;
    // position -1 outside a drag.
    struct DragStart {
        int32_t position = -1;
        int32_t value = 0;
    };
    DragStart dragStarts[3];
};
