#include "host/x11_link.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class XlibLink final : public X11Link {
 public:
  XlibLink(Display* display, Window window, Visual* visual, int depth)
      : display(display), window(window), visual(visual), depth(depth) {
    gc = XCreateGC(display, window, 0, nullptr);
  }
  ~XlibLink() override {
    DropImage();
    if (gc) XFreeGC(display, gc);
  }

  int Socket() const override { return ConnectionNumber(display); }

  bool Pending() override { return XEventsQueued(display, QueuedAfterFlush) > 0; }

  bool Put(SDL_Surface* surface, const SDL_Rect* rects, int count) override {
    if (!gc || !Wrap(surface)) return false;
    // The request carries the pixels: the surface may change as soon as this returns.
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = rects[i];
      XPutImage(display, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                static_cast<unsigned>(r.h));
    }
    XFlush(display);
    return true;
  }

 private:
  // An image over the surface's own pixels, made again when SDL makes a new surface.
  bool Wrap(SDL_Surface* surface) {
    if (image && image->data == static_cast<char*>(surface->pixels) && image->width == surface->w &&
        image->height == surface->h && image->bytes_per_line == surface->pitch) {
      return true;
    }
    DropImage();
    if (surface->format->BytesPerPixel != 4) return false;
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                         static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (!image) return false;
    // The pixels are in this machine's order; Xlib reorders them for a server of the other.
    image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    if (image->bits_per_pixel != 32 || image->red_mask != surface->format->Rmask ||
        image->green_mask != surface->format->Gmask || image->blue_mask != surface->format->Bmask) {
      DropImage();
      return false;
    }
    return true;
  }

  void DropImage() {
    if (!image) return;
    image->data = nullptr;  // the pixels are SDL's
    XDestroyImage(image);
    image = nullptr;
  }

  Display* display;
  Window window;
  Visual* visual;
  int depth;
  GC gc = nullptr;
  XImage* image = nullptr;
};

}  // namespace

std::unique_ptr<X11Link> X11Link::Attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes {};
  // The bytes sent are those SDL would send itself: the surface's layout is checked against
  // the image's, whatever the visual's class.
  if (!display || !XGetWindowAttributes(display, info.info.x11.window, &attributes) || !attributes.visual) {
    return nullptr;
  }
  return std::make_unique<XlibLink>(display, info.info.x11.window, attributes.visual, attributes.depth);
}
