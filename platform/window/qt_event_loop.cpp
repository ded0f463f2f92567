// The event loop is QApplication's. It is made on the thread that calls initEventLoop, which
// becomes the window system's thread.
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/window/qt_window_backend.h"

namespace platform {

namespace {

int applicationArgumentCount = 1;
char applicationName[] = "studio";
char *applicationArguments[] = {applicationName, nullptr};
std::unique_ptr<QApplication> application;
std::thread::id loopThread;

// Calls from any thread, run on the loop's thread in the order posted. The calls themselves pass
// under a lock of our own, and Qt's queue carries only an event that says one is waiting: Qt's
// own hand-over is guarded by locks that thread checkers cannot see.
class PostedCalls : public QObject {
  public:
    static constexpr QEvent::Type CALL_WAITING = static_cast<QEvent::Type>(QEvent::User + 0x57);

    void add(std::function<void()> call) {
        QEvent *waiting = nullptr;
        {
            // The event is made under the lock too: the loop's thread reads it under the lock.
            std::lock_guard<std::mutex> guard(lock);
            calls.push_back(std::move(call));
            waiting = new QEvent(CALL_WAITING);
        }
        QCoreApplication::postEvent(this, waiting);
    }

  protected:
    bool event(QEvent *event) override {
        bool waiting = false;
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> guard(lock);
            waiting = event->type() == CALL_WAITING;
            if (waiting && !calls.empty()) {
                call = std::move(calls.front());
                calls.pop_front();
            }
        }
        if (!waiting)
            return QObject::event(event);
        if (call)
            call();
        return true;
    }

  private:
    std::mutex lock;
    std::deque<std::function<void()>> calls;
};
std::unique_ptr<PostedCalls> postedCalls;

} // namespace

bool QtWindowBackend::initEventLoop() {
    if (application)
        return true;
    // Another QApplication in the process would be in the way.
    if (QCoreApplication::instance() != nullptr)
        return false;
    application = std::make_unique<QApplication>(applicationArgumentCount, applicationArguments);
    application->setQuitOnLastWindowClosed(false);
    postedCalls = std::make_unique<PostedCalls>();
    loopThread = std::this_thread::get_id();
    return true;
}

bool QtWindowBackend::eventLoopRunning() {
    return application != nullptr;
}

bool QtWindowBackend::onEventLoopThread() {
    return application != nullptr && std::this_thread::get_id() == loopThread;
}

int QtWindowBackend::runEventLoop() {
    return application ? QApplication::exec() : 0;
}

void QtWindowBackend::quitEventLoop(int code) {
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application.get(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void QtWindowBackend::processPendingEvents() {
    if (!application)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtWindowBackend::processEventsFor(int milliseconds) {
    if (!application)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds < 0 ? 0 : milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtWindowBackend::postToEventLoop(std::function<void()> call) {
    if (!application || !call)
        return;
    postedCalls->add(std::move(call));
}

void QtWindowBackend::shutdownEventLoop() {
    if (!application)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    postedCalls.reset();
    application.reset();
    loopThread = {};
}

} // namespace platform
