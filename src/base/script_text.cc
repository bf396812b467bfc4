#include "base/script_text.h"

#include <algorithm>

#include "base/text.h"

namespace brevlin {
namespace {

void CheckName(std::string_view name, std::string_view what) {
  const auto refuse = [&](std::string_view why) {
    throw ScriptError(std::string(what) + " \"" + ShowControls(name) +
                      "\" cannot go into a script: " + std::string(why));
  };
  if (name.empty()) refuse("empty");
  for (const char c : name) {
    if (IsControlByte(c)) refuse("control character");
    if (c == '"') refuse("double quote");
    if (c == '*' || c == '?') refuse("wildcard");
  }
}

void CheckLabel(std::string_view label) {
  const bool plain = std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (label.empty() || !plain) throw ScriptError("script label \"" + std::string(label) + "\" is not a plain word");
}

// sh: everything inside single quotes is literal; a single quote itself closes the
// quote, is escaped, and reopens it.
std::string ShellQuote(std::string_view name) {
  std::string out = "'";
  for (const char c : name) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// batch: inside double quotes & | < > ^ are literal, but %VAR% still expands.
std::string BatchQuote(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + "\"";
}

// A program's arguments are split by its C runtime, where backslashes right before the
// closing quote would escape it and glue the next argument on: they are doubled.
std::string BatchArgument(std::string_view argument) {
  std::size_t trailing = 0;
  while (trailing < argument.size() && argument[argument.size() - 1 - trailing] == '\\') ++trailing;
  std::string quoted = BatchQuote(argument);
  quoted.insert(quoted.size() - 1, trailing, '\\');
  return quoted;
}

class Renderer {
 public:
  explicit Renderer(ScriptDialect dialect) : FDialect(dialect) {
    if (Sh()) Line("#!/bin/sh");
  }

  bool Sh() const { return FDialect == ScriptDialect::PosixShell; }
  std::string Q(std::string_view name) const { return Sh() ? ShellQuote(name) : BatchQuote(name); }
  void Line(const std::string& line) { FText += line + (Sh() ? "\n" : "\r\n"); }
  std::string Take() { return std::move(FText); }

 private:
  ScriptDialect FDialect;
  std::string FText;
};

}  // namespace

// cmd finds labels without regard to letter case.
bool ScriptText::LabelUsed(std::string_view label) const {
  return std::any_of(FLabels.begin(), FLabels.end(),
                     [label](const std::string& used) { return SameText(used, label); });
}

std::string ScriptText::Label(std::string_view label) {
  std::string out(label);
  if (out.empty()) {
    do {
      out = "Step" + std::to_string(FNextLabel++);
    } while (LabelUsed(out));
  }
  CheckLabel(out);
  if (LabelUsed(out)) {
    throw ScriptError("script label \"" + out + "\" is used twice");
  }
  FLabels.push_back(out);
  return out;
}

ScriptText& ScriptText::DeleteUntilGone(std::string_view file, std::string_view label) {
  CheckName(file, "file");
  FSteps.push_back(DeleteLoop{std::string(file), Label(label)});
  return *this;
}

ScriptText& ScriptText::MoveUntilMoved(std::string_view from, std::string_view to, std::string_view label) {
  CheckName(from, "file");
  CheckName(to, "file");
  FSteps.push_back(MoveLoop{std::string(from), std::string(to), Label(label)});
  return *this;
}

ScriptText& ScriptText::WaitProcessGone(std::uint32_t pid, std::string_view label) {
  FSteps.push_back(WaitPid{pid, Label(label)});
  return *this;
}

ScriptText& ScriptText::CopyFile(std::string_view from, std::string_view to) {
  CheckName(from, "file");
  CheckName(to, "file");
  FSteps.push_back(Copy{std::string(from), std::string(to)});
  return *this;
}

ScriptText& ScriptText::DeleteFile(std::string_view file) {
  CheckName(file, "file");
  FSteps.push_back(Delete{std::string(file)});
  return *this;
}

ScriptText& ScriptText::DeleteFolderTree(std::string_view folder) {
  CheckName(folder, "folder");
  FSteps.push_back(DeleteTree{std::string(folder)});
  return *this;
}

ScriptText& ScriptText::CreateFolder(std::string_view folder) {
  CheckName(folder, "folder");
  FSteps.push_back(MakeFolder{std::string(folder)});
  return *this;
}

ScriptText& ScriptText::MakeExecutable(std::string_view file) {
  CheckName(file, "file");
  FSteps.push_back(Executable{std::string(file)});
  return *this;
}

ScriptText& ScriptText::KillByName(std::string_view file_name) {
  CheckName(file_name, "program name");
  if (file_name.find_first_of("/\\") != std::string_view::npos) {
    throw ScriptError("program name \"" + std::string(file_name) + "\" has a folder");
  }
  FSteps.push_back(KillName{std::string(file_name)});
  return *this;
}

ScriptText& ScriptText::KillById(std::uint32_t pid) {
  FSteps.push_back(KillPid{pid});
  return *this;
}

ScriptText& ScriptText::Start(std::string_view program, const std::vector<std::string>& arguments) {
  CheckName(program, "program");
  for (const std::string& argument : arguments) {
    // An empty argument is fine once quoted; only what quoting cannot hold is refused.
    if (!argument.empty()) CheckName(argument, "argument");
  }
  FSteps.push_back(Run{std::string(program), arguments});
  return *this;
}

ScriptText& ScriptText::DeleteSelf() {
  FSteps.push_back(Self{});
  return *this;
}

std::string ScriptText::Text(ScriptDialect dialect) const {
  Renderer r(dialect);
  const auto visit = [&r](const auto& step) {
    using T = std::decay_t<decltype(step)>;
    if constexpr (std::is_same_v<T, DeleteLoop>) {
      if (r.Sh()) {
        // rm succeeds on a running program's file too; the pause only spares the CPU
        // while a file stays locked.
        r.Line("while [ -e " + r.Q(step.file) + " ] || [ -L " + r.Q(step.file) + " ]; do rm -f -- " + r.Q(step.file) +
               " 2>/dev/null || sleep 1; done");
      } else {
        r.Line(":" + step.label);
        r.Line("del " + r.Q(step.file));
        r.Line("if exist " + r.Q(step.file) + " goto " + step.label);
      }
    } else if constexpr (std::is_same_v<T, MoveLoop>) {
      if (r.Sh()) {
        r.Line("while [ -e " + r.Q(step.from) + " ] || [ -L " + r.Q(step.from) + " ]; do mv -f -- " + r.Q(step.from) +
               " " + r.Q(step.to) + " 2>/dev/null || sleep 1; done");
      } else {
        r.Line(":" + step.label);
        r.Line("move " + r.Q(step.from) + " " + r.Q(step.to));
        r.Line("if exist " + r.Q(step.from) + " goto " + step.label);
      }
    } else if constexpr (std::is_same_v<T, WaitPid>) {
      const std::string pid = std::to_string(step.pid);
      if (r.Sh()) {
        r.Line("while kill -0 " + pid + " 2>/dev/null; do sleep 1; done");
      } else {
        r.Line(":" + step.label);
        r.Line("tasklist /FI \"PID eq " + pid + "\" /NH 2>NUL | find \" " + pid +
               " \" >NUL && (ping -n 2 127.0.0.1 >NUL & goto " + step.label + ")");
      }
    } else if constexpr (std::is_same_v<T, Copy>) {
      r.Line((r.Sh() ? "cp -f -- " : "copy /y ") + r.Q(step.from) + " " + r.Q(step.to));
    } else if constexpr (std::is_same_v<T, Delete>) {
      r.Line((r.Sh() ? "rm -f -- " : "del ") + r.Q(step.file));
    } else if constexpr (std::is_same_v<T, DeleteTree>) {
      r.Line((r.Sh() ? "rm -rf -- " : "rd/s/q ") + r.Q(step.folder));
    } else if constexpr (std::is_same_v<T, MakeFolder>) {
      // md fails on a folder that exists; that is fine, the message is not.
      r.Line(r.Sh() ? "mkdir -p -- " + r.Q(step.folder) : "md " + r.Q(step.folder) + " 2>NUL");
    } else if constexpr (std::is_same_v<T, Executable>) {
      if (r.Sh()) r.Line("chmod +x -- " + r.Q(step.file));
    } else if constexpr (std::is_same_v<T, KillName>) {
      if (r.Sh()) {
        r.Line("for p in /proc/[0-9]*; do [ \"$(basename -- \"$(readlink -- \"$p/exe\" 2>/dev/null)\")\" = " +
               r.Q(step.name) + " ] && kill -9 \"${p#/proc/}\" 2>/dev/null; done");
      } else {
        r.Line("taskkill /F /IM " + r.Q(step.name) + " >NUL 2>NUL");
      }
    } else if constexpr (std::is_same_v<T, KillPid>) {
      const std::string pid = std::to_string(step.pid);
      r.Line(r.Sh() ? "kill -9 " + pid + " 2>/dev/null" : "taskkill /F /PID " + pid + " >NUL 2>NUL");
    } else if constexpr (std::is_same_v<T, Run>) {
      std::string line = r.Q(step.program);
      for (const std::string& argument : step.arguments)
        line += " " + (r.Sh() ? ShellQuote(argument) : BatchArgument(argument));
      r.Line(r.Sh() ? line + " &" : line);
    } else if constexpr (std::is_same_v<T, Self>) {
      r.Line(r.Sh() ? "rm -f -- \"$0\"" : "del %0");
    }
  };
  for (const Step& step : FSteps) std::visit(visit, step);
  return r.Take();
}

}  // namespace brevlin
