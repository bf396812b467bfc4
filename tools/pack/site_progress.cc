/*
 * Draws the bar on one stderr line, redrawing it after a carriage return. FActive is set at
 * construction from whether stderr is a terminal, and FLastPermille stays -1 until the first draw.
 */
#include "site_progress.h"

#include <cstdio>
#include <string>

#include "platform/terminal.h"

namespace brevlin::pack {

TProgressBar::TProgressBar() : FActive(platform::StderrIsTerminal()) {}

TProgressBar::~TProgressBar() { EndLine(); }

void TProgressBar::Finish() {
  Update(1, 1, "done");
  EndLine();
}

void TProgressBar::EndLine() {
  // Writes a newline only if something was drawn; clearing FActive makes later updates do nothing
  // and keeps the destructor from ending the line a second time after Finish.
  if (FActive && FLastPermille >= 0) std::fputs("\n", stderr);
  FActive = false;
}

void TProgressBar::Update(std::int64_t Done, std::int64_t Total, std::string_view What) {
  if (!FActive) return;
  // Done 3 of Total 8 gives 375 permille: 11 of 30 marks and "37%". A Total of 0 counts as
  // complete.
  const int permille = Total > 0 ? static_cast<int>(Done * 1000 / Total) : 1000;
  // A full bar is always redrawn, so Finish's "done" label replaces the last item's name.
  if (permille == FLastPermille && permille != 1000) return;
  FLastPermille = permille;
  constexpr int kWidth = 30;
  std::string bar(static_cast<std::size_t>(permille * kWidth / 1000), '#');
  bar.resize(kWidth, '.');
  const std::string what(What.substr(0, 40));
  std::fprintf(stderr, "\r[%s] %3d%% %-40s", bar.c_str(), permille / 10, what.c_str());
  std::fflush(stderr);
}

}  // namespace brevlin::pack
