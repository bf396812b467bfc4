// Cutting a Win32 window to the solid part of a shape. A window region rather than a
// layered window with a colour key: the kit already knows which pixels are solid, the
// window keeps its ordinary painting, and the system's hit testing follows the region.
#include <cstddef>
#include <vector>

#include "ui/hosts/win32_host.h"
#include "ui/hosts/win32_host_internal.h"

namespace brevlin::platform {

namespace {

// The solid part of `shape` as a region, moved by (dx, dy).
HRGN RegionOf(const kit::WindowShape& shape, int dx, int dy) {
  const std::vector<kit::Rect> rects = shape.Rects();
  std::vector<std::byte> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(rects.size());
  header->nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  header->rcBound = {dx, dy, dx + shape.width(), dy + shape.height()};
  auto* out = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (const kit::Rect& r : rects) *out++ = {dx + r.x, dy + r.y, dx + r.Right(), dy + r.Bottom()};
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

}  // namespace

void Win32Window::SetShape(const kit::WindowShape* shape) {
  host_.RunOnMessageThread([&] {
    HWND hwnd = state_->hwnd;
    HRGN region = nullptr;
    if (shape) {
      // Regions are in window coordinates; the shape is in client coordinates, and a
      // frame round the client area stays whole.
      RECT outer{};
      GetWindowRect(hwnd, &outer);
      POINT client{0, 0};
      ClientToScreen(hwnd, &client);
      const int dx = client.x - outer.left, dy = client.y - outer.top;
      region = RegionOf(*shape, dx, dy);
      if (!region) return;
      HRGN frame = CreateRectRgn(0, 0, outer.right - outer.left, outer.bottom - outer.top);
      HRGN inside = CreateRectRgn(dx, dy, dx + shape->width(), dy + shape->height());
      CombineRgn(frame, frame, inside, RGN_DIFF);
      CombineRgn(region, region, frame, RGN_OR);
      DeleteObject(inside);
      DeleteObject(frame);
    }
    // The window owns the region from here on; only a refused one is ours to free.
    if (!SetWindowRgn(hwnd, region, TRUE) && region) DeleteObject(region);
  });
}

}  // namespace brevlin::platform
