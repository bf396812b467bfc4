// A library without the shield's entry point.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 0; }
