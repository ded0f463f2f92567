// The text feeds a preferences window shows: each feed is asked of the components' text-feed
// services (type `txtf`), and its text reaches the window on the window's thread whenever it
// changes, also while the window is open. A feed no service has yet (its publisher starts with the
// service) is asked for again each second.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/api/service_instance.h"
#include "host/api/service_registry.h"
#include "runtime/text_feed_codes.h"

namespace host {

class FeedSubscriptions {
  public:
    using Receiver = std::function<void(const std::string &text)>;

    // Texts are handed to receivers through the event loop of `context`'s thread; none arrives
    // after the context or these subscriptions are gone.
    FeedSubscriptions(ServiceRegistry &services, QObject *context);
    // Unregisters every viewer (after that no service calls them) and gives the services back.
    ~FeedSubscriptions();
    FeedSubscriptions(const FeedSubscriptions &) = delete;
    FeedSubscriptions &operator=(const FeedSubscriptions &) = delete;

    void subscribe(const std::string &feed, Receiver receiver);

  private:
    class Viewer;
    struct Subscription {
        std::string feed;
        std::unique_ptr<Viewer> viewer;
        Dispatchable *service = nullptr; // the service that has the feed; null until found
    };
    void connect(Subscription &subscription);
    void retryMissing();

    ServiceRegistry &services;
    QObject *context;
    std::vector<ServiceInstance> instances; // the text-feed services, taken on first use
    bool instancesTaken = false;
    std::vector<Subscription> subscriptions;
    QTimer retry;
};

} // namespace host
