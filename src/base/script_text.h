// The text of the small scripts the launcher leaves behind when it must act after it has
// ended (replace its own file, kill a game client, start itself again, reset a folder).
// One list of steps gives a POSIX /bin/sh script or a Windows batch file.
//
// No name can change what a script does: every name is checked when its step is added
// (ScriptError for an empty name, a control character, a double quote, or the wildcards
// "*" and "?" that del and copy would expand) and then quoted for the dialect: single
// quotes for sh, double quotes for batch with "%" doubled, since cmd expands %...% inside
// quotes too. Texts are UTF-8; the runner converts a batch file to the system code page.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brevlin {

enum class ScriptDialect { PosixShell, WindowsBatch };

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptText {
 public:
  // Deletes `file`, trying again until it is gone. On Windows the file of a running
  // program cannot be deleted, so this also waits until that program has ended; the
  // loop never ends while the file stays. A batch loop is named `label` (letters, digits
  // and "_"); an empty label gets a numbered one.
  ScriptText& DeleteUntilGone(std::string_view file, std::string_view label = {});
  // Moves `from` to `to` (replacing it), trying again until `from` is gone.
  ScriptText& MoveUntilMoved(std::string_view from, std::string_view to, std::string_view label = {});
  // Waits until the process `pid` has ended (Linux may delete a running program's file,
  // so there a delete loop does not wait for it).
  ScriptText& WaitProcessGone(std::uint32_t pid, std::string_view label = {});

  // One try each; a failure does not stop the script.
  ScriptText& CopyFile(std::string_view from, std::string_view to);
  ScriptText& DeleteFile(std::string_view file);
  ScriptText& DeleteFolderTree(std::string_view folder);
  // Creates `folder` with its parents; nothing when it exists.
  ScriptText& CreateFolder(std::string_view folder);
  // Sets the execute permission (sh only: Windows has none to set, so batch text gets no
  // line). A downloaded program arrives without it.
  ScriptText& MakeExecutable(std::string_view file);
  // Kills every process whose program file is named `file_name` (no folder).
  ScriptText& KillByName(std::string_view file_name);
  ScriptText& KillById(std::uint32_t pid);

  // Starts `program` (a full path) with `arguments`. The sh script does not wait for it;
  // a batch file waits for a console program and not for a windowed one, as cmd does.
  ScriptText& Start(std::string_view program, const std::vector<std::string>& arguments = {});

  // Deletes the script file; the last step of every script, as nothing runs after it on
  // Windows.
  ScriptText& DeleteSelf();

  // The whole script: sh with a "#!/bin/sh" line and LF line ends, batch with CR LF.
  std::string Text(ScriptDialect dialect) const;

 private:
  struct DeleteLoop {
    std::string file, label;
  };
  struct MoveLoop {
    std::string from, to, label;
  };
  struct WaitPid {
    std::uint32_t pid;
    std::string label;
  };
  struct Copy {
    std::string from, to;
  };
  struct Delete {
    std::string file;
  };
  struct DeleteTree {
    std::string folder;
  };
  struct MakeFolder {
    std::string folder;
  };
  struct Executable {
    std::string file;
  };
  struct KillName {
    std::string name;
  };
  struct KillPid {
    std::uint32_t pid;
  };
  struct Run {
    std::string program;
    std::vector<std::string> arguments;
  };
  struct Self {};
  using Step = std::variant<DeleteLoop, MoveLoop, WaitPid, Copy, Delete, DeleteTree, MakeFolder, Executable, KillName,
                            KillPid, Run, Self>;

  std::string Label(std::string_view label);
  bool LabelUsed(std::string_view label) const;

  std::vector<Step> FSteps;
  std::vector<std::string> FLabels;
  int FNextLabel = 0;
};

}  // namespace brevlin
