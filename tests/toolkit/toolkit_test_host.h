// The host side of toolkit tests: the runtime's test host, answering windowAtPoint from the
// platform windows, with the tooltip switch, a tooltip service and captured debugger output; and
// a fixture with a host container window on the offscreen window system.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/event_loop.h"
#include "platform/window/window.h"
#include "tests/runtime/test_host.h"
#include "toolkit/basewnd.h"

class ToolkitTestHost : public TestHost {
  public:
    ToolkitTestHost();
    ~ToolkitTestHost();
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // The host's "Enable tooltips" ("" for an item without the attribute).
    void setTooltipsEnabled(const char *value) { tooltipItem.value = value; }
    // Texts the tooltip service was asked to show, and instances not yet given back.
    std::vector<std::string> tooltipTexts;
    int liveTooltips = 0;
    // Debugger output lines.
    std::vector<std::string> debugLines;
    // Windows the host shows, opened and closed by toggleWindowByGuid.
    std::vector<GUID> shownWindows;

  private:
    struct SettingItem : Dispatchable {
        GUID guid;
        std::string name;
        std::string value;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    };
    struct TooltipInstance : Dispatchable {
        virtual ~TooltipInstance() = default;
        ToolkitTestHost *host;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    };
    SettingItem tooltipItem;
    std::unique_ptr<HostServiceFactory> tooltipFactory;
};

// A window that records the notifications it hears.
struct NotificationRecorder : BaseWnd {
    struct Heard {
        BaseWnd *child;
        int code;
        int32_t p1;
        int32_t p2;
    };
    std::vector<Heard> heard;
    int answer = 0;
    int childEvent(BaseWnd *child, int code, int32_t p1, int32_t p2) override {
        heard.push_back({child, code, p1, p2});
        return answer;
    }
    std::vector<int32_t> positionsWithCode(int code) const {
        std::vector<int32_t> found;
        for (const Heard &one : heard)
            if (one.code == code)
                found.push_back(one.p1);
        return found;
    }
};

// A host container window (a top-level platform window at 100, 100) holding the window under test.
struct ToolkitTest : testing::Test {
    ToolkitTestHost host;
    platform::Window container{{nullptr, "container", "Toolkit test", {100, 100, 500, 400}}};
    void SetUp() override {
        host.install();
        platform::processPendingEvents();
    }
};
