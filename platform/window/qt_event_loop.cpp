// The event loop is QApplication's. It is made on the thread that calls initEventLoop, which
// becomes the window system's thread.
#include <cstdlib>
#include <memory>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/window/event_loop.h"

namespace platform {

namespace {

int applicationArgumentCount = 1;
char applicationName[] = "studio";
char *applicationArguments[] = {applicationName, nullptr};
std::unique_ptr<QApplication> application;
std::thread::id loopThread;

bool haveDisplay() {
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && value[0] != 0)
            return true;
    }
    return false;
}

} // namespace

bool initEventLoop() {
    if (application)
        return true;
    // QApplication gives up the whole process when it cannot reach a display; ask first.
    if (!haveDisplay() || QCoreApplication::instance() != nullptr)
        return false;
    application = std::make_unique<QApplication>(applicationArgumentCount, applicationArguments);
    application->setQuitOnLastWindowClosed(false);
    loopThread = std::this_thread::get_id();
    return true;
}

bool eventLoopRunning() {
    return application != nullptr;
}

bool onEventLoopThread() {
    return application != nullptr && std::this_thread::get_id() == loopThread;
}

int runEventLoop() {
    return application ? QApplication::exec() : 0;
}

void quitEventLoop(int code) {
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application.get(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void processPendingEvents() {
    if (!application)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void processEventsFor(int milliseconds) {
    if (!application)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds < 0 ? 0 : milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void postToEventLoop(std::function<void()> call) {
    if (!application || !call)
        return;
    QMetaObject::invokeMethod(application.get(), std::move(call), Qt::QueuedConnection);
}

void shutdownEventLoop() {
    if (!application)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application.reset();
    loopThread = {};
}

} // namespace platform
