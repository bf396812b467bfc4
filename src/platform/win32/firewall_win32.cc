#include <netfw.h>
#include <oleauto.h>
#include <windows.h>

#include <string>

#include "platform/firewall.h"
#include "platform/win32/com_support.h"
#include "platform/win32/wide_text.h"

namespace brevlin::platform {

namespace {

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : s_(SysAllocString(text.c_str())) {}
  ~Bstr() { SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return s_; }

 private:
  BSTR s_;
};

// The objects are found by their registered names, as the firewall service publishes
// them, rather than by identifiers compiled in.
template <typename T>
bool CreateByName(const wchar_t* prog_id, ComPtr<T>& out) {
  CLSID id{};
  if (FAILED(CLSIDFromProgID(prog_id, &id))) return false;
  return SUCCEEDED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), out.out_void()));
}

}  // namespace

void AuthorizeFirewall(std::string_view name, const std::filesystem::path& image) {
  ComScope com;
  ComPtr<INetFwMgr> manager;
  ComPtr<INetFwAuthorizedApplication> entry;
  if (!CreateByName(L"HNetCfg.FwMgr", manager) || !CreateByName(L"HNetCfg.FwAuthorizedApplication", entry)) return;
  const Bstr path(image.wstring());
  const Bstr title(WideFromUtf8(name));
  if (path.get() == nullptr || title.get() == nullptr) return;
  if (FAILED(entry->put_ProcessImageFileName(path.get())) || FAILED(entry->put_Name(title.get())) ||
      FAILED(entry->put_Scope(NET_FW_SCOPE_ALL)) || FAILED(entry->put_IpVersion(NET_FW_IP_VERSION_ANY)) ||
      FAILED(entry->put_Enabled(VARIANT_TRUE))) {
    return;
  }
  ComPtr<INetFwPolicy> policy;
  ComPtr<INetFwProfile> profile;
  ComPtr<INetFwAuthorizedApplications> list;
  if (FAILED(manager->get_LocalPolicy(policy.out())) || FAILED(policy->get_CurrentProfile(profile.out())) ||
      FAILED(profile->get_AuthorizedApplications(list.out()))) {
    return;
  }
  // An entry of the same path, perhaps disabled or narrowed by hand, gives way to ours.
  list->Remove(path.get());
  list->Add(entry.get());
}

}  // namespace brevlin::platform
