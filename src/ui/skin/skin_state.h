// What the skin and the windows built on it share for the whole process. Part of the
// process state (app/process_state.h).
#pragma once

namespace brevlin {

// The seven operations the skin buttons call on the application object.
class IuApplication;

struct SkinState {
  // The application object, set during start-up and cleared at the end (start-up owns
  // the object); while it is null the skin buttons do nothing.
  IuApplication* AppIntf = nullptr;
  // The display shows 32 bits per pixel; set at the start of every skin load, read by
  // the skin controls and the backdrop window.
  bool TrueColorDisplay = false;

  friend bool operator==(const SkinState&, const SkinState&) = default;
};

}  // namespace brevlin
