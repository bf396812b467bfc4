/*
 * Hands out one function-local registry, built on first call.
 */
#include "imagelib/images_manager.h"

namespace brevlin::uWil {

TWMImagesManager& ImagesManager() {
  static TWMImagesManager manager;
  return manager;
}

}  // namespace brevlin::uWil
