// A library with one function and one value, loaded by the dynamic-library tests.
extern "C" {
__attribute__((visibility("default"))) int sampleAnswer() {
    return 42;
}

__attribute__((visibility("default"))) int sampleValue = 7;
}
