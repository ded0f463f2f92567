// The docks of the component windows in a main window: each window fills its dock from its
// suggested size on, never below its minimum, and grows with the main window; the LED strip runs
// along the bottom in the shape it suggests; a floating dock stays on the screen and above the
// main window, also when it comes back floating at the next start.
#include "host/gui/component_dock.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "platform/window/event_loop.h"

namespace {

using host::ComponentDock;

struct WindowShape {
    const char *name;
    QSize suggested;
    QSize minimum;
};

// The control window, the roll view and the console on a 1600-pixel screen.
const WindowShape shapes[] = {
    {"Pianocorder Control", {350, 200}, {240, 150}},
    {"Piano Roll View", {360, 240}, {360, 240}},
    {"Superscan Display Console", {1568, 156}, {360, 10}},
};

class ComponentDockTest : public testing::Test {
  protected:
    void open(QSize size) {
        main = std::make_unique<QMainWindow>();
        main->setCentralWidget(new QWidget);
        main->resize(size);
        for (const WindowShape &shape : shapes) {
            auto *content = new QWidget;
            content->resize(shape.suggested);
            content->setMinimumSize(shape.minimum);
            contents.push_back(content);
            docks.push_back(new ComponentDock(*main, content, shape.name, shape.name));
            docks.back()->place();
        }
    }
    static void settle() {
        for (int i = 0; i < 3; i++)
            platform::processPendingEvents();
    }
    void expectEachWindowFillsItsDock() {
        for (size_t i = 0; i < docks.size(); i++) {
            if (docks[i]->isFloating())
                continue;
            EXPECT_EQ(contents[i]->size(), docks[i]->widget()->size()) << shapes[i].name;
            EXPECT_GE(contents[i]->width(), shapes[i].minimum.width()) << shapes[i].name;
            EXPECT_GE(contents[i]->height(), shapes[i].minimum.height()) << shapes[i].name;
        }
    }
    static bool onScreen(const QWidget &window) {
        return window.screen()->availableGeometry().contains(window.frameGeometry());
    }

    std::unique_ptr<QMainWindow> main;
    std::vector<QWidget *> contents;
    std::vector<ComponentDock *> docks;
};

TEST_F(ComponentDockTest, WindowsFillTheirDocksAndGrowWithTheMainWindow) {
    open({960, 640});
    main->show();
    settle();
    EXPECT_EQ(main->dockWidgetArea(docks[0]), Qt::RightDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(docks[1]), Qt::RightDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(docks[2]), Qt::BottomDockWidgetArea);
    expectEachWindowFillsItsDock();
    // The docks at the right start as wide as the widest window suggests, each at least as high as
    // its own, sharing the height that is left.
    EXPECT_EQ(contents[0]->width(), 360);
    EXPECT_EQ(contents[1]->width(), 360);
    EXPECT_GE(contents[0]->height(), 200);
    EXPECT_GE(contents[1]->height(), 240);
    // The strip spans the main window in the shape it suggests: 960 x 156 / 1568.
    EXPECT_EQ(contents[2]->width(), main->width());
    EXPECT_EQ(contents[2]->height(), 95);

    const int rightHeight = contents[0]->height() + contents[1]->height();
    main->resize(1400, 900);
    settle();
    expectEachWindowFillsItsDock();
    EXPECT_GE(contents[0]->height() + contents[1]->height(), rightHeight + 200);
    EXPECT_EQ(contents[2]->width(), 1400);
    EXPECT_EQ(contents[2]->height(), 1400 * 156 / 1568);
}

TEST_F(ComponentDockTest, AFloatingDockStaysOnTheScreenAndAboveTheMainWindow) {
    open({900, 700});
    main->show();
    settle();
    docks[0]->setFloating(true);
    docks[0]->move(-300, -200);
    settle();
    EXPECT_TRUE(onScreen(*docks[0]));
    ASSERT_NE(docks[0]->windowHandle(), nullptr);
    EXPECT_EQ(docks[0]->windowHandle()->transientParent(), main->windowHandle());
    expectEachWindowFillsItsDock();

    // The next start: the main window comes back with the dock floating off the screen.
    docks[0]->move(5000, 40);
    settle();
    QByteArray state = main->saveState();
    contents.clear();
    docks.clear();
    open({900, 700});
    ASSERT_TRUE(main->restoreState(state));
    main->show();
    settle();
    ASSERT_TRUE(docks[0]->isFloating());
    EXPECT_TRUE(docks[0]->isVisible());
    EXPECT_TRUE(onScreen(*docks[0]));
    ASSERT_NE(docks[0]->windowHandle(), nullptr);
    EXPECT_EQ(docks[0]->windowHandle()->transientParent(), main->windowHandle());
}

} // namespace
