/*
 * Opens a separate connection to the named X display, scans the root window's direct children for
 * the first whose name equals the title, and reads that window's whole image pixel by pixel. Width
 * and height are written only when a matching window is found; every other path returns an empty
 * vector.
 */
#include "e2e/window_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<uint32_t> WindowPixels(const std::string& display, const std::string& title, int& width, int& height) {
  std::vector<uint32_t> pixels;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return pixels;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
  // The loop stops at the first window whose image was read.
  for (unsigned i = 0; i < count && pixels.empty(); ++i) {
    char* name = nullptr;
    XWindowAttributes attributes {};
    // Windows without a name are skipped; the name is freed before any further check.
    if (!XFetchName(x, children[i], &name) || !name) continue;
    bool wanted = title == name;
    XFree(name);
    if (!wanted || !XGetWindowAttributes(x, children[i], &attributes)) continue;
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(x, children[i], 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) continue;
    for (int y = 0; y < height; ++y) {
      // The mask keeps the 24 colour bits and drops whatever the server puts in the top byte.
      for (int px = 0; px < width; ++px) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, px, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
  }
  if (children) XFree(children);
  XCloseDisplay(x);
  return pixels;
}
