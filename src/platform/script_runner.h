// Runs a script of ScriptText after the launcher, which may end right after starting it.
#pragma once

#include <filesystem>

#include "base/script_text.h"

namespace brevlin::platform {

// sh on Linux, batch on Windows.
ScriptDialect NativeScriptDialect();

// Writes the script in this system's dialect to a new file in `folder` (the temporary
// folder when empty) and starts it detached: it runs on when the launcher ends and the
// launcher does not wait for it. Returns the script file's path.
//
// The file name is 32 random hexadecimal digits with ".sh" or ".bat". The file is created
// exclusively and never through a link (Linux: O_EXCL | O_NOFOLLOW, mode 0700; Windows:
// CREATE_NEW in the user's own temporary folder), so another local user can neither have
// placed it beforehand nor swap it, the temporary folder being sticky. Linux runs it with
// /bin/sh in a new session with standard streams on /dev/null; Windows with cmd.exe,
// window hidden, idle priority, no inherited handles; batch text goes in code page 936.
// Throws std::system_error when the file cannot be written or the script not started,
// ScriptError when batch text has no code page 936 form.
std::filesystem::path RunScriptDetached(const ScriptText& script, const std::filesystem::path& folder = {});

}  // namespace brevlin::platform
