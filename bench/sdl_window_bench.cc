// A bare SDL window, opened the way a program opens its first window: initialise the
// video subsystem, create a window of the launcher's size, draw one frame and wait until
// the X server has exposed it. Prints "shown" then, so that bench/startup_bench.py times
// it from the moment it started the process; the launcher's start-up is timed the same
// way and compared with this.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 867, 461, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface != nullptr) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 60, 90));
    SDL_UpdateWindowSurface(window);
  }
  // The window counts as open once the server has mapped and exposed it; a server that
  // never says so ends the run as a failure rather than a figure.
  bool exposed = false;
  SDL_Event event;
  while (!exposed && SDL_WaitEventTimeout(&event, 10000) != 0) {
    exposed = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED;
  }
  if (exposed) {
    std::printf("shown\n");
    std::fflush(stdout);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return exposed ? 0 : 1;
}
