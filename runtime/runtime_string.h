// String: a heap text (may be NULL) that owns its bytes; StringPrintf.
#pragma once

class String {
  public:
    String(const char *text = nullptr);
    // The integer in decimal ("%i").
    explicit String(int value);
    String(const String &other);
    String(String &&other) noexcept;
    String &operator=(const String &other);
    String &operator=(String &&other) noexcept;
    String &operator=(const char *text);
    ~String();

    // Copies text; NULL frees the text and leaves the String NULL; its own text changes nothing.
    void setValue(const char *text);
    const char *getValue() const { return value; }
    // The text, or "" when the String is NULL.
    const char *getValueSafe() const { return value != nullptr ? value : ""; }
    int len() const;
    // True when NULL or "".
    bool isempty() const { return value == nullptr || value[0] == 0; }

    // Appends text (an empty text changes nothing).
    void cat(const char *text);
    void catInt(int value);
    // Formats into the String; supports %d %i %u %x %X %f %c %s %% with optional width digits.
    const char *printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Case-insensitive equality, NULL counting as "".
    bool iscaseequal(const char *text) const;

    bool operator==(const char *text) const;

  private:
    char *value = nullptr;
};

String StringPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
