// Stands in for the operator's shield library in tests: clinkStart records what it got.
#include <string>

namespace {
std::u16string g_info;
int g_calls = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int clinkStart(const char16_t* info) {
  g_info = info;
  ++g_calls;
  return 1;
}

__attribute__((visibility("default"))) const char16_t* FakeShieldInfo() { return g_info.c_str(); }
__attribute__((visibility("default"))) int FakeShieldCalls() { return g_calls; }
}
