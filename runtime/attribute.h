// Settings attributes: a name, a type and a default; the host stores the value under the name.
#pragma once

#include "runtime/depend.h"
#include "runtime/runtime_string.h"

class CfgItem;

class Attribute : public Dependent {
  public:
    Attribute(const char *name, const char *defaultValue);
    ~Attribute() override;

    void *getInterface(const GUID &classGuid) override; // always NULL
    virtual int32_t getAttributeType() = 0;
    virtual const char *getConfigGroup() = 0;

    const char *getAttributeName() const { return name.getValue(); }
    const char *getName() const { return name.getValue(); }
    const char *getDefaultValue() const { return defaultValue.getValueSafe(); }

    // The host's length of the stored text, or the default's length + 1 when nothing is stored.
    int getDataLen();
    // Copies the stored text or the default into buffer; answers the host's length (0 on failure).
    int getData(char *buffer, int size);
    // Stores text, tells the viewers and the owning item; 1 when stored, 0 without a host.
    int setData(const char *text);
    // Replaces the default only.
    int setDefault(const char *text);

    CfgItem *getCfgItem() const { return cfgitemi; }
    // Called by CfgItem::registerAttribute; raises "cfgitemi == NULL" when already owned.
    void setCfgItem(CfgItem *item);
    void clearCfgItem() { cfgitemi = nullptr; }

  protected:
    // The leading decimal number of the stored text (at most 1024 bytes read), 0 when none.
    int readValueAsInt();
    // Stores the text and sends event 100 to the viewers (without telling the owning item).
    int storeAndAnnounce(const char *text);
    friend class CfgItem;

    String name;
    String description;
    String defaultValue;
    CfgItem *cfgitemi = nullptr;
};

class IntAttribute : public Attribute {
  public:
    IntAttribute(const char *name, int defaultValue);
    int32_t getAttributeType() override;
    const char *getConfigGroup() override;
    int getValueAsInt() { return readValueAsInt(); }
    int setValueAsInt(int value);
};

class BoolAttribute : public Attribute {
  public:
    BoolAttribute(const char *name, int defaultValue);
    int32_t getAttributeType() override;
    const char *getConfigGroup() override;
    int getValueAsInt() { return readValueAsInt(); }
    bool getValueAsBool() { return readValueAsInt() != 0; }
    int setValueAsInt(int value);
};

class StringAttribute : public Attribute {
  public:
    StringAttribute(const char *name, const char *defaultValue);
    int32_t getAttributeType() override;
    const char *getConfigGroup() override;
    // The stored text (or default); valid until the next call. "" when it is empty or unreadable.
    const char *getValue();

  private:
    String cachedValue;
};
