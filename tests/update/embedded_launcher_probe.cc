// A stand-in launcher for the assembly tests: it reads the trailer of its own file with
// the built-in keys and unpacks its embedded files, as the start-up chain does.
//   brevlin-embed-probe GAME_FOLDER RES_FOLDER
// prints the title, then one line per record: outcome, target (below GAME_FOLDER), message.
#include <iostream>

#include "app/launcher_embedded_files.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  using namespace brevlin;
  if (argc != 3) {
    std::cerr << "usage: brevlin-embed-probe GAME_FOLDER RES_FOLDER\n";
    return 2;
  }
  try {
    const std::filesystem::path self = platform::ExecutablePath();
    const TEmbeddedConfig config = ReadTrailerOfFile(self, KeySet::Builtin());
    std::cout << "title " << config.ConfigTitle << "\n";
    const EmbeddedExtractContext context{argv[1], argv[2], {}};
    static constexpr const char* kOutcomes[] = {"written", "kept", "empty", "in-use", "refused", "failed"};
    for (const EmbeddedFileResult& r : ExtractEmbeddedFilesOf(self, config, context)) {
      std::cout << kOutcomes[static_cast<int>(r.Outcome)] << " "
                << r.Target.lexically_relative(context.HomePath).generic_string() << " " << r.Message << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "brevlin-embed-probe: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
