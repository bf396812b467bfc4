// A one-line progress bar on stderr for long work (site build), drawn only when stderr is
// a terminal, so scripts and logs get plain output.
#pragma once

#include <cstdint>
#include <string_view>

namespace brevlin::pack {

class TProgressBar {
 public:
  TProgressBar();
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;
  void Update(std::int64_t Done, std::int64_t Total, std::string_view What);
  // Draws the full bar and ends its line, so what follows on stderr starts a line of its own.
  void Finish();

 private:
  void EndLine();

  bool FActive;
  int FLastPermille = -1;
};

}  // namespace brevlin::pack
