// PNG through libpng: written into memory first, then handed to a ReplacingFile, so a failed
// encode or a full disk never leaves a partial screenshot behind.
#include "host/png.h"

#include <png.h>

#include "host/files.h"
#include "host/screen.h"

namespace {

// Red, green and blue, one byte each: the stride of both the converted screen and each PNG row.
constexpr int RgbBytes = 3;

// Multiplies before dividing, so integer division keeps the full range: 63 gives 255, 0 gives 0,
// 32 gives 8160 / 63 = 129.
uint8_t DacToByte(uint8_t dac) { return static_cast<uint8_t>(dac * 255 / 63); }

std::vector<uint8_t> ScreenRgb() {
  std::vector<uint8_t> rgb(static_cast<size_t>(ScreenWidth) * ScreenHeight * RgbBytes);
  // The palette is converted once, so each pixel then costs one table lookup.
  uint8_t shown[PaletteSize][RgbBytes];
  for (int i = 0; i < PaletteSize; ++i) {
    shown[i][0] = DacToByte(screenPalette[i].red);
    shown[i][1] = DacToByte(screenPalette[i].green);
    shown[i][2] = DacToByte(screenPalette[i].blue);
  }
  for (size_t i = 0; i < static_cast<size_t>(ScreenWidth) * ScreenHeight; ++i) {
    // The modulo keeps any pixel value inside the table.
    const uint8_t* colour = shown[screenPixels[i] % PaletteSize];
    for (int c = 0; c < RgbBytes; ++c) rgb[i * RgbBytes + c] = colour[c];
  }
  return rgb;
}

// libpng's write callback: each chunk it emits is appended to the vector registered as the io
// pointer below.
void AppendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The bytes already sit in the vector, so there is nothing to flush.
void NoFlush(png_structp) {}

// Encodes RGB rows into PNG bytes; false if libpng reports an error.
bool EncodePng(const std::vector<uint8_t>& rgb, int width, int height, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // On an error in any later libpng call, control comes back here with a nonzero result, and the
  // structs are destroyed before returning false.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToBuffer, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows are packed, width * 3 bytes apart: for width 640, row 2 starts at byte 3840.
    png_write_row(png, rgb.data() + static_cast<size_t>(y) * width * RgbBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> encoded;
  if (!EncodePng(rgb, width, height, encoded)) return false;
  ReplacingFile file;
  if (!file.Create(path)) return false;
  if (!file.Write(encoded.data(), encoded.size())) return false;  // the temporary goes with file
  return file.Commit();
}

}  // namespace

bool SaveScreenshot(const std::string& path) { return WritePng(path, ScreenRgb(), ScreenWidth, ScreenHeight); }

bool SaveScreenArea(const std::string& path, int left, int top, int right, int bottom) {
  // Edges are inclusive, so right and bottom must stay below the screen size, and a one-pixel area
  // has left == right.
  if (left < 0 || top < 0 || right >= ScreenWidth || bottom >= ScreenHeight || left > right || top > bottom) return false;
  // For example, left 10 and right 41 give a width of 32.
  const int width = right - left + 1, height = bottom - top + 1;
  std::vector<uint8_t> screen = ScreenRgb(), area;
  area.reserve(static_cast<size_t>(width) * height * RgbBytes);
  for (int y = top; y <= bottom; ++y) {
    // Start of row y's slice: byte (y * ScreenWidth + left) * 3 of the full converted screen.
    auto row = screen.begin() + (static_cast<ptrdiff_t>(y) * ScreenWidth + left) * RgbBytes;
    area.insert(area.end(), row, row + static_cast<ptrdiff_t>(width) * RgbBytes);
  }
  return WritePng(path, area, width, height);
}

bool LoadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Setting the format after the header is read makes libpng convert whatever the file holds to
  // three 8-bit channels.
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE depends on the format, so it must come after the format is set.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A stride of 0 asks for rows packed one after another.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // The outputs are touched only on success.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgb = std::move(pixels);
  return true;
}
