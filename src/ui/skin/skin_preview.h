// The main window as a player sees it, for the operator's preview and the demo skin's
// reviewed picture: sample servers, a connected gate and a status text fill the
// controls, and the window is composed over the images it hands to the backdrop.
#pragma once

#include <memory>
#include <vector>

#include "model/server_items.h"
#include "ui/kit/image.h"

namespace brevlin {

class TMainForm;

// The sample data stays alive as long as the window shows it.
struct SkinSample {
  std::vector<std::unique_ptr<TServerItem>> servers;
};

// Fills the controls as a connected launcher shows them: two server groups with running
// and stopped servers, the server and display-size lists, a status text, a sample page,
// the account and start buttons and the link buttons enabled.
SkinSample FillSampleContent(TMainForm& form);

// Paints the window and lays it over the backdrop images (Tag 9999): pixels of the
// window's transparent colour let the backdrop (or nothing) through.
kit::Image ComposeSkinView(TMainForm& form);

}  // namespace brevlin
