// Game clients start without the launcher's handles: an inherited handle would keep the
// launcher's files, sockets and pipes open for as long as a client runs (a log file that
// cannot be renamed, a listening socket that outlives the launcher).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/paths.h"
#include "platform/process.h"

namespace brevlin::platform {
namespace {

TEST(SpawnClient, TheClientInheritsNoHandleOfTheLauncher) {
  // A pipe whose writing end could be inherited. With that end in this process alone,
  // closing it breaks the pipe at once; a client that had inherited it would hold the
  // pipe open for its whole life.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);

  const std::filesystem::path child = ExecutableFolder() / "idle_child.exe";
  TSpawnRequest request;
  request.CommandLine = "\"" + child.string() + "\"";
  request.Folder = ExecutableFolder();
  const TSpawnResult started = SpawnClient(request);
  CloseHandle(write);
  ASSERT_TRUE(started.Started) << "error " << started.SystemError;

  DWORD available = 0;
  const BOOL open = PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr);
  const DWORD error = GetLastError();
  EXPECT_FALSE(open) << "the client holds the launcher's pipe";
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE));

  TerminateProcess(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(started.Id)), 0);
  WaitForSingleObject(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(started.Id)), INFINITE);
  EXPECT_TRUE(ClientEnded(started.Id));
  CloseHandle(read);
}

}  // namespace
}  // namespace brevlin::platform
