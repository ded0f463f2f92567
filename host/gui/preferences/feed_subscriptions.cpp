// Viewers of the text-feed services. A service tells its viewers on its publisher thread, so the
// text is carried over to the window's thread as a queued call.
#include "host/gui/preferences/feed_subscriptions.h"

#include <QMetaObject>

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace host {

namespace {
constexpr int RETRY_MILLISECONDS = 1000;
}

class FeedSubscriptions::Viewer final : public Dispatchable {
  public:
    Viewer(QObject *context, Receiver receiver) : context(context), receiver(std::move(receiver)) {}
    virtual ~Viewer() = default;

    int dispatch(int message, void *, void **arguments, int argumentCount) override {
        if (message != TextFeedCode::viewerText)
            return 0;
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
        std::string copy = text != nullptr ? text : "";
        // The receiver is copied into the call: the viewer may be gone when it runs, the context
        // not (a call queued on a deleted context is dropped).
        QMetaObject::invokeMethod(
            context, [receiver = receiver, copy] { receiver(copy); }, Qt::QueuedConnection);
        return 1;
    }

  private:
    QObject *context;
    Receiver receiver;
};

FeedSubscriptions::FeedSubscriptions(ServiceRegistry &services, QObject *context)
    : services(services), context(context) {
    retry.setInterval(RETRY_MILLISECONDS);
    QObject::connect(&retry, &QTimer::timeout, [this] { retryMissing(); });
}

FeedSubscriptions::~FeedSubscriptions() {
    retry.stop();
    for (Subscription &subscription : subscriptions)
        if (subscription.service != nullptr)
            dispatchCall<int32_t>(subscription.service, TextFeedCode::unregisterViewer, 0,
                                  subscription.feed.c_str(),
                                  static_cast<Dispatchable *>(subscription.viewer.get()));
    instances.clear();
}

void FeedSubscriptions::subscribe(const std::string &feed, Receiver receiver) {
    subscriptions.push_back({feed, std::make_unique<Viewer>(context, std::move(receiver)), nullptr});
    connect(subscriptions.back());
    if (subscriptions.back().service == nullptr && !retry.isActive())
        retry.start();
}

void FeedSubscriptions::connect(Subscription &subscription) {
    if (!instancesTaken) {
        instancesTaken = true;
        for (int32_t index = 0;; index++) {
            Dispatchable *factory = services.enumerate(ServiceType::txtf, index);
            if (factory == nullptr)
                break;
            ServiceInstance instance(services, factory);
            if (instance)
                instances.push_back(std::move(instance));
        }
    }
    for (const ServiceInstance &instance : instances) {
        if (dispatchCall<int32_t>(instance.get(), TextFeedCode::hasFeed, 0, subscription.feed.c_str()) == 0)
            continue;
        subscription.service = instance.get();
        // The service tells the new viewer the feed's text at once.
        dispatchSend(instance.get(), TextFeedCode::registerViewer, subscription.feed.c_str(),
                     static_cast<Dispatchable *>(subscription.viewer.get()));
        return;
    }
}

void FeedSubscriptions::retryMissing() {
    bool missing = false;
    for (Subscription &subscription : subscriptions) {
        if (subscription.service == nullptr)
            connect(subscription);
        missing = missing || subscription.service == nullptr;
    }
    if (!missing)
        retry.stop();
}

} // namespace host
