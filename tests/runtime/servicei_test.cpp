// Service factories through their messages, ServiceEnumerator and CoreHandle.
#include "runtime/corehandle.h"
#include "runtime/servicei.h"
#include "tests/runtime/assertion_log.h"
#include "tests/runtime/test_component.h"
#include "tests/runtime/test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Drives service factories by message code, as a host would, then tests the enumerator that finds
// services through the host and the CoreHandle that shares one core among its live handles. This
// fixture installs the host and supplies the take and release helpers, and a derived one adds a
// core for the handle tests. Ownership runs through all of it: instances taken must be given back,
// and the host's records and the factories' counts show whether they were. The assertion log also
// lets a test show that no box was raised.
class RuntimeServiceTest : public ::testing::Test {
  protected:
    RuntimeServiceTest() { host.install(); }
    AssertionLog log;
    TestHost host;

    static Dispatchable *take(Dispatchable *factory) {
        return dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr);
    }
    // The default of -1 tells an unanswered release apart from a refused one, which gives 0, and
    // an accepted one, which gives 1.
    static int32_t release(Dispatchable *factory, Dispatchable *instance) {
        return dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, -1, instance);
    }
};

TEST_F(RuntimeServiceTest, FactoryAnswersItsIdentity) {
    const GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    MultiServiceFactory<TestService> factory(ServiceType::conv, "Pianocorder to PCM converter service", guid);
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::getServiceType, 0), 0x636F6E76);
    EXPECT_STREQ(dispatchCall<const char *>(&factory, ServiceFactoryCode::getServiceName, nullptr),
                 "Pianocorder to PCM converter service");
    EXPECT_EQ(dispatchCall<GUID>(&factory, ServiceFactoryCode::getGuid, INVALID_GUID), guid);
    // The default is -1, so the 0 shows that the factory really answered these two messages.
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::noArguments, -1), 0);
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::threeIntegers, -1, 1, 2, 3), 0);
    // An unknown code is left unanswered, and the caller's own default comes back.
    EXPECT_EQ(dispatchCall<int32_t>(&factory, 999, -7), -7);
}

TEST_F(RuntimeServiceTest, MultiFactoryMakesANewInstancePerRequestAndOwnsThem) {
    MultiServiceFactory<TestService> factory(ServiceType::conv, "converter");
    Dispatchable *first = take(&factory);
    Dispatchable *second = take(&factory);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(factory.getNumInstances(), 2);
    // Each instance was reported to the host with its factory.
    std::vector<HostCall> locks = host.callsWithCode(HostApiCode::lockService);
    // Two requests give two lock messages, in the order in which the instances were made.
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].object, first);
    EXPECT_EQ(host.instanceFactory[second], &factory);

    EXPECT_EQ(release(&factory, first), 1);
    // Releasing the first instance must leave the second working.
    EXPECT_EQ(dispatchCall<int32_t>(second, 1, 0), 42);
    EXPECT_EQ(release(&factory, first), 0); // already gone
    // An object that this factory did not make is refused, and the number of instances stays at 1.
    TestService stranger;
    EXPECT_EQ(release(&factory, &stranger), 0);
    EXPECT_EQ(factory.getNumInstances(), 1); // the factory deletes the one left at its end
}

TEST_F(RuntimeServiceTest, SingleFactoryCountsReferencesToItsOneInstance) {
    SingleServiceFactory<TestService> factory(ServiceType::txtf, "klavex textfeed service");
    Dispatchable *first = take(&factory);
    Dispatchable *second = take(&factory);
    // Both requests yield the same object, so the count is all that records how many users there
    // are.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, static_cast<Dispatchable *>(factory.getSingleService()));
    EXPECT_EQ(factory.getRefcount(), 2);
    EXPECT_EQ(release(&factory, first), 1);
    EXPECT_EQ(release(&factory, first), 1);
    EXPECT_EQ(factory.getRefcount(), 0);
    EXPECT_TRUE(log.assertions().empty());

    TestService stranger;
    // The release is answered with 1 even for a foreign object, and the count falls from 0 to -1.
    // That raises two assertions, the one on identity before the one on the count.
    EXPECT_EQ(release(&factory, &stranger), 1);
    EXPECT_EQ(factory.getRefcount(), -1); // counted all the same after Cancel
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "Expression: static_cast<SERVICE*>(service) == singleService\nFile: servicei\nLine: 135");
    EXPECT_EQ(texts[1], "Expression: refcount >= 0\nFile: servicei\nLine: 137");
}

TEST_F(RuntimeServiceTest, SingleFactoryWithoutInstanceRaisesTheBox) {
    // The typed null is passed as the ready-made instance, which leaves the factory with nothing
    // to hand out.
    SingleServiceFactory<TestService> factory(ServiceType::txtf, "empty",
                                              static_cast<TestService *>(nullptr));
    EXPECT_EQ(take(&factory), nullptr);
    // The failed request is counted as well, so a count of 1 does not prove that an instance
    // exists.
    EXPECT_EQ(factory.getRefcount(), 1);
    EXPECT_EQ(log.assertions(),
              (std::vector<std::string>{"Expression: singleService != NULL\nFile: servicei\nLine: 130"}));
}

// Accepts only instances whose message 1 answers the wanted value.
class AnswerFilter : public ServiceEnumerator {
  public:
    AnswerFilter(int32_t type, int32_t wanted) : ServiceEnumerator(type), wanted(wanted) {}

  protected:
    // The enumerator consults this for each instance it obtains. On false it gives the instance
    // back to its factory and goes on to the next. An instance that does not answer message 1
    // counts as 0.
    bool testService(Dispatchable *instance) override {
        return dispatchCall<int32_t>(instance, 1, 0) == wanted;
    }

  private:
    int32_t wanted;
};

// Answers message 1 with a fixed number and leaves other messages unanswered, which gives the
// filter something to tell instances apart by.
class CountingService : public Dispatchable {
  public:
    explicit CountingService(int32_t answer) : answer(answer) {}
    int dispatch(int message, void *result, void **, int) override {
        if (message != 1)
            return 0;
        dispatchResult<int32_t>(result, answer);
        return 1;
    }
    int32_t answer;
};

TEST_F(RuntimeServiceTest, EnumeratorReturnsTheFirstAcceptedInstanceAndGivesBackTheOthers) {
    CountingService seven(7), eight(8), nine(9);
    // Hands out the object given as context, so the results can be compared by address.
    auto make = [](void *context) -> Dispatchable * { return static_cast<Dispatchable *>(context); };
    HostServiceFactory first(ServiceType::utf8, INVALID_GUID, make, nullptr, &seven);
    // A factory of another type sits between the two wanted ones, so the enumerator must pass over
    // it without stopping.
    HostServiceFactory other(ServiceType::conv, INVALID_GUID, make, nullptr, &nine);
    HostServiceFactory second(ServiceType::utf8, INVALID_GUID, make, nullptr, &eight);
    host.addHostService(&first);
    host.addHostService(&other);
    host.addHostService(&second);

    // Seven is obtained, rejected and released; eight is accepted and stays claimed, because
    // giving it back is now up to the caller.
    AnswerFilter enumerator(ServiceType::utf8, 8);
    EXPECT_EQ(enumerator.next(), &eight);
    EXPECT_EQ(first.released, 1);
    EXPECT_EQ(second.released, 0);
    EXPECT_EQ(host.claimed, (std::vector<Dispatchable *>{&eight}));
    // The search continues after the last hit and does not start again, so nothing is left to
    // find.
    EXPECT_EQ(enumerator.next(), nullptr);

    // Without an override, each instance of the type is accepted.
    ServiceEnumerator everything(ServiceType::utf8);
    EXPECT_EQ(everything.next(), &seven);
    EXPECT_EQ(everything.next(), &eight);
    EXPECT_EQ(everything.next(), nullptr);
    EXPECT_EQ(ServiceEnumerator().next(), nullptr); // type "none"
}

// Offers a core service on the host under the type that CoreHandle looks for. The core is a
// member, so tests can set its valid tokens and read the messages it received.
class RuntimeCoreHandleTest : public RuntimeServiceTest {
  protected:
    RuntimeCoreHandleTest() { host.addHostService(&coreFactory); }
    static Dispatchable *makeCore(void *context) { return static_cast<Dispatchable *>(context); }
    TestCore core;
    HostServiceFactory coreFactory{ServiceType::cadm, INVALID_GUID, &makeCore, nullptr, &core};
};

TEST_F(RuntimeCoreHandleTest, AValidTokenIsUsedAndNeverFreed) {
    {
        // The test core accepts token 0 from the start, so the handle borrows it and has nothing
        // to free.
        CoreHandle handle(0);
        EXPECT_EQ(handle.getToken(), 0);
        EXPECT_FALSE(handle.getOwnsToken());
    }
    EXPECT_TRUE(core.freedTokens.empty());
    // Goes through all messages received to show that no new token was requested.
    for (auto &[message, integers] : core.received)
        EXPECT_NE(message, CoreCode::newToken);
}

TEST_F(RuntimeCoreHandleTest, AnInvalidTokenIsReplacedByAnOwnedOneThatIsFreed) {
    // With no valid tokens left, the 5 below is refused and the handle obtains 100 from the core.
    core.validTokens.clear();
    {
        CoreHandle handle(5);
        EXPECT_EQ(handle.getToken(), 100);
        EXPECT_TRUE(handle.getOwnsToken());
    }
    // Freed exactly once, when the handle goes out of scope; the refused 5 is not freed.
    EXPECT_EQ(core.freedTokens, (std::vector<int32_t>{100}));
}

TEST_F(RuntimeCoreHandleTest, OperationsCarryTheTokenFirst) {
    core.validTokens.insert(9);
    CoreHandle handle(9);
    // Drops the messages sent while the handle was being made, so that only the operations are
    // compared.
    core.received.clear();
    handle.userButton(CoreButton::pause);
    EXPECT_EQ(handle.getStatus(), 1);
    EXPECT_STREQ(handle.getCurrentPlaystring(), "file:/music/song.pc");
    EXPECT_EQ(handle.getPosition(), 1234);
    EXPECT_EQ(handle.seek(5000), 5000);
    EXPECT_EQ(handle.getVolume(), 200);
    handle.setVolume(150);
    // Each entry is a message and its integers, with the token in front: the pause button is 2 and
    // arrives as {9, 2}, and seeking arrives as {9, 5000}.
    std::vector<std::pair<int, std::vector<int32_t>>> expected = {
        {CoreCode::userButton, {9, 2}},  {CoreCode::getStatus, {9}},  {CoreCode::getCurrentPlaystring, {9}},
        {CoreCode::getPosition, {9}},    {CoreCode::seek, {9, 5000}}, {CoreCode::getVolume, {9}},
        {CoreCode::setVolume, {9, 150}},
    };
    EXPECT_EQ(core.received, expected);
}

TEST_F(RuntimeCoreHandleTest, TheLastHandleReleasesTheCoreAndTheNextLooksItUpAgain) {
    {
        CoreHandle first;
        CoreHandle second;
        EXPECT_EQ(CoreHandle::getLiveHandles(), 2);
        // The second handle reuses the core that the first one looked up.
        EXPECT_EQ(coreFactory.made, 1);
    }
    EXPECT_EQ(CoreHandle::getLiveHandles(), 0);
    // Two handles ended but the core was released once, when the count reached zero.
    EXPECT_EQ(host.callsWithCode(HostApiCode::releaseService).size(), 1u);
    EXPECT_EQ(coreFactory.released, 1);
    { CoreHandle again; }
    // The released core is not kept, so the next handle has to ask the host again, which makes the
    // second enumeration.
    EXPECT_EQ(coreFactory.made, 2);
    EXPECT_EQ(host.callsWithCode(HostApiCode::enumService).size(), 2u);
    EXPECT_TRUE(log.assertions().empty());
}

// A core that knows no message.
class SilentCore : public Dispatchable {
  public:
    int dispatch(int, void *, void **, int) override { return 0; }
};

TEST_F(RuntimeServiceTest, CoreHandleDefaultsWhenTheCoreDoesNotAnswerOrIsMissing) {
    {
        // This fixture offers no core, so the handle is made without one, and its operations must
        // still return defaults.
        CoreHandle missing;
        EXPECT_EQ(missing.getStatus(), 0);
    }
    std::vector<std::string> texts = log.assertions();
    // One box, although getStatus was called as well: making the handle raises it, or the call
    // does, but not both.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "\"Core Admin non present!\"\nExpression: s\nFile: corehandle\nLine: 47");

    SilentCore silent;
    HostServiceFactory factory(
        ServiceType::cadm, INVALID_GUID,
        [](void *c) -> Dispatchable * { return static_cast<Dispatchable *>(c); }, nullptr, &silent);
    host.addHostService(&factory);
    // The earlier handle has ended, so this one starts a fresh lookup and finds the silent core.
    CoreHandle handle(3);
    // An unanswered token check counts as invalid, so the handle does not keep 3 as a borrowed
    // token.
    EXPECT_TRUE(handle.getOwnsToken());
    EXPECT_EQ(handle.getCurrentPlaystring(), nullptr);
    EXPECT_EQ(handle.getPosition(), 0);
    EXPECT_EQ(handle.seek(10), 0);
    EXPECT_EQ(handle.getVolume(), 0);
}

TEST(RuntimeCoreHandleWithoutHost, RaisesTheBox) {
    AssertionLog log;
    HostApi *saved = api;
    api = nullptr;
    { CoreHandle handle; }
    api = saved;
    // Only the missing api is reported; the box for an absent core does not follow.
    EXPECT_EQ(log.assertions(),
              (std::vector<std::string>{"Expression: api != NULL\nFile: corehandle\nLine: 45"}));
}

TEST(RuntimeCoreHandleThreads, HandlesMadeOnSeveralThreadsKeepTheCountAndReleaseTheCore) {
    AssertionLog log;
    // The core service may be looked up, claimed and released from several threads at once.
    TestHost host;
    host.offerCore();
    // With all tokens accepted, no handle needs to obtain and free one of its own, so the test
    // concentrates on the shared core.
    host.core.everyTokenValid = true;
    HostApi *saved = api;
    // Set before the first thread starts and restored after the last has been joined, so no thread
    // sees api change.
    api = &host;
    std::atomic<int> uncounted{0}; // handles alive while the count said none were
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&uncounted] {
            // Four threads make 80000 short-lived handles in all, so the count can drop to zero
            // and rise again many times, with a release and a new lookup close together.
            for (int i = 0; i < 20000; i++) {
                CoreHandle handle;
                // This thread's own handle is alive here, so a count below 1 means that an update
                // was lost.
                if (CoreHandle::getLiveHandles() < 1)
                    uncounted++;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    api = saved;
    EXPECT_EQ(uncounted.load(), 0);
    EXPECT_EQ(CoreHandle::getLiveHandles(), 0);
    size_t claims = host.callsWithCode(HostApiCode::claimService).size();
    // How often the core is claimed depends on how the threads interleave, so no exact number is
    // expected, only at least one claim and as many releases as claims.
    EXPECT_GT(claims, 0u);
    EXPECT_EQ(claims,
              host.callsWithCode(HostApiCode::releaseService).size()); // every core taken was given back
    EXPECT_TRUE(log.assertions().empty());
}

} // namespace
