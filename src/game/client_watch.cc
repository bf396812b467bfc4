/*
 * Removes ended clients from the list of process-id texts, asking the platform layer about each
 * entry, and shows the launcher whenever the count falls below MaxClient.
 */
#include "game/client_watch.h"

#include <charconv>
#include <cstdint>

#include "platform/process.h"

namespace brevlin {

namespace {

// An entry that is not a number reads as 0, which names no client.
std::uint64_t EntryId(const std::string& Entry) {
  std::uint64_t id = 0;
  const auto [end, ec] = std::from_chars(Entry.data(), Entry.data() + Entry.size(), id);
  return ec == std::errc() && end == Entry.data() + Entry.size() ? id : 0;
}

}  // namespace

void WatchClientProcesses(std::vector<std::string>& ClientProcessList, int MaxClient, IGameLaunchHost& Host) {
  // The loop walks backwards so that erasing entry i leaves the indices still to visit unchanged.
  for (std::size_t i = ClientProcessList.size(); i-- > 0;) {
    if (!platform::ClientEnded(EntryId(ClientProcessList[i]))) continue;
    ClientProcessList.erase(ClientProcessList.begin() + static_cast<std::ptrdiff_t>(i));
    // This is checked after each removal, so ShowMainWindow can be called several times in one
    // pass.
    if (static_cast<int>(ClientProcessList.size()) < MaxClient) Host.ShowMainWindow();
  }
}

}  // namespace brevlin
