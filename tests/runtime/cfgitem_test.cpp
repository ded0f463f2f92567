// CfgItem messages, attributes and their values, dependents and viewers.
#include "runtime/attribute.h"
#include "runtime/cfgitemi.h"
#include "runtime/depend.h"
#include "tests/runtime/assertion_log.h"
#include "tests/runtime/test_component.h"
#include "tests/runtime/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one viewerCallback call carried. The GUID and the text are held by value so that checks can
// run after the sender is gone; dependent is only there to be compared with an address, not
// followed.
struct Callback {
    Dependent *dependent;
    GUID classGuid;
    int cb;
    intptr_t param1;
    std::string data;
};

class RecordingViewer : public DependentViewer {
  public:
    // A null class is recorded as INVALID_GUID and null data as an empty string. Other data is
    // read as zero-terminated text, so this viewer suits only events whose data is a string or
    // null.
    int viewerCallback(Dependent *dependent, const GUID *classGuid, int cb, intptr_t param1, intptr_t,
                       void *ptr, int) override {
        seen.push_back({dependent, classGuid != nullptr ? *classGuid : INVALID_GUID, cb, param1,
                        ptr != nullptr ? static_cast<const char *>(ptr) : ""});
        return 0;
    }
    std::vector<Callback> seen;
};

class RecordingCallback : public AttributeCallback {
  public:
    RecordingCallback(std::vector<std::string> &order, const char *tag) : order(order), tag(tag) {}
    void onAttributeChanged(Attribute *attribute) override { order.push_back(tag + attribute->getName()); }
    // A reference, so that several callbacks write to one list and their relative order can be
    // checked.
    std::vector<std::string> &order;
    std::string tag;
};

class RuntimeCfgItemTest : public ::testing::Test {
  protected:
    RuntimeCfgItemTest() { host.install(); }
    // Declared first, so it is built before the host and the component and destroyed after them:
    // boxes raised while those two come and go still reach its file.
    AssertionLog log;
    TestHost host;
    TestComponent component;
    // The cast goes through CfgItem to choose the Dispatchable that answers the item's messages;
    // component.host() is the one for the component's own messages.
    Dispatchable *item() { return static_cast<CfgItem *>(&component); }
};

TEST_F(RuntimeCfgItemTest, AttributesAreListedAndDescribedByName) {
    // The third argument is what dispatchCall returns when a message goes unanswered, as the 9999
    // case at the end shows. Here it is a value that no right answer equals, so an answer can be
    // told from silence.
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getNumAttributes, -1), 3);
    EXPECT_STREQ(dispatchCall<const char *>(item(), CfgItemCode::enumAttribute, nullptr, 0), "TempoPercent");
    EXPECT_STREQ(dispatchCall<const char *>(item(), CfgItemCode::enumAttribute, nullptr, 2), "QuickMoveDir1");
    // Index 3 is one past the last attribute. The fallback "x" proves that the null is a real
    // answer.
    EXPECT_EQ(dispatchCall<const char *>(item(), CfgItemCode::enumAttribute, "x", 3), nullptr);

    struct Case {
        const char *name;
        int32_t type;
        const char *group;
    } cases[] = {
        {"tempopercent", 0x00696E74, "studio.configgroup.int"},
        {"HALFSPEED", 0x626F6F6C, "studio.configgroup.bool"},
        {"QuickMoveDir1", 0x00737472, "studio.configgroup.string"},
    };
    // The first two names differ in case from the registered ones, so these cases also show that
    // lookup ignores case.
    for (const Case &c : cases) {
        EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getAttributeType, -1, c.name), c.type) << c.name;
        EXPECT_STREQ(
            dispatchCall<const char *>(item(), CfgItemCode::getAttributeConfigGroup, nullptr, c.name),
            c.group);
    }
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getAttributeType, -1, "Missing"), 0);
    EXPECT_EQ(dispatchCall<const char *>(item(), CfgItemCode::getAttributeConfigGroup, "x", "Missing"),
              nullptr);
    // For an unknown name the three data messages answer -1, so the fallback is 0 here. The type
    // and group messages above answer 0 and null instead.
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getDataLen, 0, "Missing"), -1);
    char buffer[8];
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getData, 0, "Missing", buffer, 8), -1);
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::setData, 0, "Missing", "1"), -1);
    EXPECT_EQ(dispatchCall<const char *>(item(), CfgItemCode::getXmlText, "x"), nullptr);
    EXPECT_EQ(dispatchCall<int32_t>(item(), 9999, -3), -3);
}

TEST_F(RuntimeCfgItemTest, DefaultsAreTheTextFormsOfTheConstructorValues) {
    EXPECT_STREQ(component.tempo.getDefaultValue(), "100");
    EXPECT_STREQ(component.halfSpeed.getDefaultValue(), "1"); // any non-zero flag
    EXPECT_STREQ(BoolAttribute("b", 0).getDefaultValue(), "0");
    EXPECT_STREQ(IntAttribute("i", -7).getDefaultValue(), "-7");
    // Never stored: the default, and its length + 1.
    EXPECT_EQ(component.tempo.getValueAsInt(), 100);
    EXPECT_EQ(component.tempo.getDataLen(), 4);
    EXPECT_STREQ(component.folder.getValue(), "C:\\");
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getDataLen, 0, "TempoPercent"), 4);
    char buffer[16] = {0};
    // Answers 3, the characters of "100" without the terminator, where getDataLen counts it and
    // answers 4. A caller sizing a buffer needs the larger number.
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::getData, 0, "TempoPercent", buffer, 16), 3);
    EXPECT_STREQ(buffer, "100");
}

TEST_F(RuntimeCfgItemTest, IntegerValuesReadTheLeadingNumber) {
    // Leading blanks and tabs are skipped and reading stops at the first character that is not
    // part of the number, so "\t-12xyz" gives -12. Text without a number gives 0, and one too
    // large for an int stops at 2147483647.
    struct Case {
        const char *stored;
        int expected;
    } cases[] = {{"42", 42}, {" 2", 2}, {"\t-12xyz", -12}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const Case &c : cases) {
        host.settings["TempoPercent"] = c.stored;
        EXPECT_EQ(component.tempo.getValueAsInt(), c.expected) << '"' << c.stored << '"';
    }
    // With nothing stored a working read would give the default, 100. The unanswered read gives 0
    // instead, so a failure does not pass for the default.
    host.settings.erase("TempoPercent");
    host.unanswered.insert(HostApiCode::readSettingText);
    EXPECT_EQ(component.tempo.getValueAsInt(), 0); // a failed read
}

TEST_F(RuntimeCfgItemTest, StringValueOfAnEmptyStoredTextDoesNotRead) {
    host.settings["QuickMoveDir1"] = "";
    EXPECT_STREQ(component.folder.getValue(), "");
    // The empty value must be recognised without asking the host for the text. Only the non-empty
    // value below needs to be read.
    EXPECT_TRUE(host.callsWithCode(HostApiCode::readSettingText).empty());
    host.settings["QuickMoveDir1"] = "/home/music";
    EXPECT_STREQ(component.folder.getValue(), "/home/music");
}

TEST_F(RuntimeCfgItemTest, SetDataThroughTheItemStoresAndTellsTheOverrideOnce) {
    RecordingViewer itemViewer, attributeViewer;
    std::vector<std::string> order;
    RecordingCallback first(order, "first:"), second(order, "second:");
    // Two callbacks on one attribute, to show that both run and in the order they were added.
    component.addCallback(&component.tempo, &first);
    component.addCallback(&component.tempo, &second);
    // The second argument is a switch: 1 adds the viewer and 0 removes it.
    component.addViewer(&itemViewer, 1);
    component.tempo.addViewer(&attributeViewer, 1);
    // Adding a viewer already sends it viewerAdded. Both records are emptied so that what remains
    // comes from setData alone.
    itemViewer.seen.clear();
    attributeViewer.seen.clear();

    // The name is given in another case on purpose. The stored key, the hook, the callbacks and
    // the event must all carry the attribute's own spelling, TempoPercent.
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::setData, 0, "tempoPERCENT", "120"), 1);
    EXPECT_EQ(host.settings["TempoPercent"], "120");
    EXPECT_EQ(component.events, (std::vector<std::string>{"attributeChanged TempoPercent"}));
    EXPECT_EQ(order, (std::vector<std::string>{"first:TempoPercent", "second:TempoPercent"}));
    // One store reaches the two viewers as different events: the item's viewer gets
    // attributeChanged with the name as data, the attribute's viewer gets valueStored under the
    // attribute event class.
    ASSERT_EQ(itemViewer.seen.size(), 1u);
    EXPECT_EQ(itemViewer.seen[0].cb, DependentCallback::event);
    EXPECT_EQ(itemViewer.seen[0].param1, CfgItemEvent::attributeChanged);
    EXPECT_EQ(itemViewer.seen[0].classGuid, CFGITEM_EVENT_CLASS_GUID);
    EXPECT_EQ(itemViewer.seen[0].data, "TempoPercent");
    ASSERT_EQ(attributeViewer.seen.size(), 1u);
    EXPECT_EQ(attributeViewer.seen[0].param1, AttributeEvent::valueStored);
    EXPECT_EQ(attributeViewer.seen[0].classGuid, ATTRIBUTE_EVENT_CLASS_GUID);
    EXPECT_EQ(component.tempo.getValueAsInt(), 120);

    component.events.clear();
    order.clear();
    // Setting the value on the attribute itself must tell the component and both callbacks just as
    // the message to the item does.
    EXPECT_EQ(component.tempo.setValueAsInt(-5), 1);
    EXPECT_EQ(host.settings["TempoPercent"], "-5");
    EXPECT_EQ(component.events, (std::vector<std::string>{"attributeChanged TempoPercent"}));
    EXPECT_EQ(order.size(), 2u);
    // The viewers are locals and end before the fixture's component, which tells its remaining
    // viewers of its destruction. Left in place, they would be called after they are gone.
    component.addViewer(&itemViewer, 0);
    component.tempo.addViewer(&attributeViewer, 0);
}

TEST_F(RuntimeCfgItemTest, WithoutHostValuesFallBackAndTheBoxesSayWhy) {
    api = nullptr;
    EXPECT_EQ(component.tempo.getValueAsInt(), 0);
    // The length still comes from the default, "100" and its terminator, although the value itself
    // reads as 0.
    EXPECT_EQ(component.tempo.getDataLen(), 4);
    EXPECT_EQ(component.tempo.setValueAsInt(3), 0);
    // A refused store must not announce a change.
    EXPECT_TRUE(component.events.empty());
    std::vector<std::string> texts = log.assertions();
    // One box for each of the three calls above, in call order. The expected texts hold the line
    // numbers of the runtime source, so moving those assertions means changing them here.
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "\"can't get without api\"\nExpression: api != NULL\nFile: attribute\nLine: 79",
                  "\"getDataLen() before API\"\nExpression: api != NULL\nFile: attribute\nLine: 69",
                  "\"can't set data before api\"\nExpression: api != NULL\nFile: attribute\nLine: 94"}));
    log.clear();
    EXPECT_STREQ(component.folder.getValue(), "");
    // With the fallback at -1, the 0 shows that the item answered the message and the store
    // failed.
    EXPECT_EQ(dispatchCall<int32_t>(item(), CfgItemCode::setData, -1, "TempoPercent", "1"), 0);
    char buffer[4];
    // A null buffer and a negative size both answer 0, with nothing copied.
    EXPECT_EQ(component.tempo.getData(nullptr, 4), 0);
    EXPECT_EQ(component.tempo.getData(buffer, -1), 0);
    // Puts a host back in place, so the fixture is torn down under the same conditions as in the
    // other tests.
    host.install();
}

TEST_F(RuntimeCfgItemTest, RegisteringAndRemovingAttributesSendsEvents) {
    RecordingViewer viewer;
    CfgItem group("group");
    group.addViewer(&viewer, 1);
    IntAttribute volume("Volume", 230);
    EXPECT_EQ(group.registerAttribute(&volume), 1);
    EXPECT_EQ(group.registerAttribute(&volume), 0);
    EXPECT_EQ(volume.getCfgItem(), &group);
    EXPECT_EQ(group.getAttribute("VOLUME"), &volume);
    EXPECT_EQ(group.deregisterAttribute(&volume), 1);
    EXPECT_EQ(group.deregisterAttribute(&volume), 0);
    EXPECT_EQ(volume.getCfgItem(), nullptr);
    // Three callbacks for five calls: the second registration and the second removal answer 0 and
    // send nothing.
    ASSERT_EQ(viewer.seen.size(), 3u);
    EXPECT_EQ(viewer.seen[0].cb, DependentCallback::viewerAdded);
    EXPECT_EQ(viewer.seen[1].param1, CfgItemEvent::attributeAdded);
    EXPECT_EQ(viewer.seen[1].data, "Volume");
    EXPECT_EQ(viewer.seen[2].param1, CfgItemEvent::attributeRemoved);
    group.addViewer(&viewer, 0);

    // An attribute owned by one item cannot silently join another.
    CfgItem other("other");
    // The attribute already names group as its item when other tries to take it, which raises the
    // cfgitemi box.
    group.registerAttribute(&volume);
    other.registerAttribute(&volume);
    EXPECT_EQ(log.assertions(),
              (std::vector<std::string>{"Expression: cfgitemi == NULL\nFile: attribute\nLine: 109"}));
    // The attribute is destroyed before group, so it is withdrawn from both items first; otherwise
    // group would be left with a pointer to an object that is gone.
    group.deregisterAttribute(&volume);
    other.deregisterAttribute(&volume);
}

TEST_F(RuntimeCfgItemTest, CallbackPreconditions) {
    component.addCallback(nullptr, nullptr);
    // Two boxes from one call: the check of the callback still runs after the check of the
    // attribute has failed.
    EXPECT_EQ(log.assertions(),
              (std::vector<std::string>{"Expression: attr != NULL\nFile: cfgitemi\nLine: 185",
                                        "Expression: acb != NULL\nFile: cfgitemi\nLine: 186"}));
}

TEST_F(RuntimeCfgItemTest, DestroyingAnItemRemovesChildAndOwnAttributes) {
    RecordingViewer viewer;
    // Declared outside the block, so the attributes outlive both items and can be asked afterwards
    // whether their item pointer was cleared.
    IntAttribute a("A", 1), b("B", 2), c("C", 3);
    {
        CfgItem child("child"); // outlives its parent, which names it until the end
        CfgItem parent("parent");
        parent.addChild(&child);
        child.registerAttribute(&c);
        parent.registerAttribute(&a);
        parent.registerAttribute(&b);
        parent.addViewer(&viewer, 1);
        child.addViewer(&viewer, 1);

        // Emptied so that calls[0] is the first thing onRegister causes: the parent registers its
        // child with the host.
        host.calls.clear();
        dispatchSend(static_cast<Dispatchable *>(&parent), CfgItemCode::onRegister);
        ASSERT_EQ(host.callsWithCode(HostApiCode::registerCfgItem).size(), 1u);
        EXPECT_EQ(host.calls[0].object, static_cast<Dispatchable *>(&child));
        EXPECT_EQ(dispatchCall<int32_t>(&parent, CfgItemCode::getNumChildren, 0), 1);
        EXPECT_EQ(dispatchCall<Dispatchable *>(&parent, CfgItemCode::enumChild, nullptr, 0),
                  static_cast<Dispatchable *>(&child));
        EXPECT_EQ(dispatchCall<Dispatchable *>(&parent, CfgItemCode::enumChild, nullptr, 1), nullptr);
        // Drops the viewerAdded notes. The block ends next, so all that is recorded from here on
        // comes from the two destructors.
        viewer.seen.clear();
    }
    std::vector<std::string> removed;
    for (const Callback &callback : viewer.seen)
        if (callback.cb == DependentCallback::event && callback.param1 == CfgItemEvent::attributeRemoved)
            removed.push_back(callback.data);
    // C comes first although child is destroyed after parent: the parent's destruction strips its
    // child's attributes, then its own in the order of registration. Left to the child's
    // destructor, C would come last.
    EXPECT_EQ(removed, (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(a.getCfgItem(), nullptr);
    EXPECT_EQ(c.getCfgItem(), nullptr);
}

TEST_F(RuntimeCfgItemTest, ViewersAreAddedOnceAndToldOfDestruction) {
    RecordingViewer first, second;
    // On the heap, so that it can be destroyed in mid-test while both viewers are still alive.
    auto *dependent = new CfgItem("watched");
    EXPECT_EQ(dependent->addViewer(nullptr, 1), 0);
    // A new viewer answers 1 and one already present answers its index. A 1 can therefore mean
    // added or already at index 1, and a 0 can mean null or already at index 0; the count below
    // settles it.
    EXPECT_EQ(dependent->addViewer(&first, 1), 1);
    EXPECT_EQ(dependent->addViewer(&second, 1), 1);
    EXPECT_EQ(dependent->addViewer(&first, 1), 0); // its index
    EXPECT_EQ(dependent->addViewer(&second, 1), 1);
    EXPECT_EQ(dependent->getNumViewers(), 2);
    // Adding the same viewer again must not send viewerAdded again.
    ASSERT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(first.seen[0].cb, DependentCallback::viewerAdded);
    EXPECT_EQ(first.seen[0].dependent, static_cast<Dependent *>(dependent));

    dependent->addViewer(&second, 0);
    EXPECT_EQ(dependent->getNumViewers(), 1);
    dependent->sendEvent(&ATTRIBUTE_EVENT_CLASS_GUID, 5, 6, nullptr, 0);
    delete dependent;
    ASSERT_EQ(first.seen.size(), 3u);
    EXPECT_EQ(first.seen[1].cb, DependentCallback::event);
    EXPECT_EQ(first.seen[1].param1, 5);
    EXPECT_EQ(first.seen[2].cb, DependentCallback::dependentDestroyed);
    EXPECT_EQ(first.seen[2].classGuid, INVALID_GUID);
    // Still only its own viewerAdded: once removed, the second viewer hears neither the event nor
    // the destruction.
    EXPECT_EQ(second.seen.size(), 1u);
}

TEST_F(RuntimeCfgItemTest, EventsNeedAClassAndInterfacesAnswerOnlyTheirOwn) {
    RecordingViewer viewer;
    CfgItem watched("w");
    watched.addViewer(&viewer, 1);
    watched.sendEvent(nullptr, 1); // the item's own class is INVALID_GUID
    EXPECT_EQ(log.assertions(),
              (std::vector<std::string>{"Expression: *classguid != INVALID_GUID\nFile: depend\nLine: 172"}));
    EXPECT_EQ(watched.getInterface(CFGITEM_EVENT_CLASS_GUID), static_cast<void *>(&watched));
    EXPECT_EQ(watched.getInterface(ATTRIBUTE_EVENT_CLASS_GUID), nullptr);
    // An attribute does not answer even to the class under which its own events are sent.
    EXPECT_EQ(component.tempo.getInterface(ATTRIBUTE_EVENT_CLASS_GUID), nullptr);
    EXPECT_EQ(dispatchCall<Dependent *>(&watched, CfgItemCode::getDependencyPtr, nullptr),
              static_cast<Dependent *>(&watched));
    watched.addViewer(&viewer, 0);
}

} // namespace
