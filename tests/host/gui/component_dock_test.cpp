// The docks of the component windows in a main window: each window fills its dock from its
// suggested size on, never below its minimum, and grows with the main window; the LED strip runs
// along the bottom in the shape it suggests; a floating dock stays on the screen and above the
// main window, also when it comes back floating at the next start. On a screen too small for the
// controls beside the docks, the docks go into tabs and then float within the screen.
#include "host/gui/component_dock.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "host/gui/dock_fit.h"
#include "host/gui/screen_fit.h"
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
    void open(QSize size, QSize controls = {0, 0}) {
        main = std::make_unique<QMainWindow>();
        main->setCentralWidget(new QWidget);
        main->centralWidget()->setMinimumSize(controls);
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

// The screens of a small laptop, of 1600 x 1000 at scale 2 and of a tiny display: the docks that do
// not fit beside controls of 580 x 300 go into tabs, then float; the window fits the screen with
// every docked window at its minimum and the strip in its shape, and floating docks on the screen.
TEST_F(ComponentDockTest, DocksThatDoNotFitTheScreenGoIntoTabsThenFloat) {
    struct Case {
        const char *what;
        QSize screen;
        bool tabbed;  // the control window and the roll view share their place as tabs
        int floating; // docks floated
    };
    const Case cases[] = {
        {"a large screen", {1600, 1000}, false, 0},
        {"960 x 520", {960, 520}, true, 0},
        {"800 x 500", {800, 500}, false, 2},
        {"420 x 300", {420, 300}, false, 3},
    };
    const QSize controls(580, 300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        contents.clear();
        docks.clear();
        open({960, 600}, controls);
        const QRect available(QPoint(0, 0), c.screen);
        const QSize needed = host::fitDocksToRoom(*main, docks, 960, c.screen, available);
        main->setGeometry(host::fittedToScreen(QRect(0, 0, 960, 600), needed, available));
        main->show();
        settle();
        int floating = 0;
        for (ComponentDock *dock : docks)
            if (dock->isFloating()) {
                floating++;
                EXPECT_TRUE(available.contains(dock->frameGeometry())) << dock->objectName().toStdString();
            }
        EXPECT_EQ(floating, c.floating);
        EXPECT_EQ(main->tabifiedDockWidgets(docks[0]).contains(docks[1]), c.tabbed);
        expectEachWindowFillsItsDock();
        if (c.floating < 3) {
            EXPECT_LE(main->width(), c.screen.width());
            EXPECT_LE(main->height(), c.screen.height());
            EXPECT_LE(main->minimumSizeHint().width(), c.screen.width());
            EXPECT_LE(main->minimumSizeHint().height(), c.screen.height());
            EXPECT_GE(contents[2]->height(), docks[2]->heightAtWidth(main->width()) - 1)
                << "the strip is squeezed";
        }
        main.reset();
    }
}

} // namespace
