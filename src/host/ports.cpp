#include "host/ports.h"

#include <atomic>

namespace {

// Read on every port access, possibly while another thread attaches or removes the device.
std::atomic<PortDevice*> attached {nullptr};

PortDevice* Owner(uint16_t port) {
  PortDevice* device = attached.load(std::memory_order_acquire);
  return device && device->Claims(port) ? device : nullptr;
}

}  // namespace

void AttachPortDevice(PortDevice* device) { attached.store(device, std::memory_order_release); }

uint8_t PortIn8(uint16_t port) {
  PortDevice* device = Owner(port);
  return device ? device->In8(port) : 0xFF;
}

void PortOut8(uint16_t port, uint8_t value) {
  if (PortDevice* device = Owner(port)) device->Out8(port, value);
}

uint16_t PortIn16(uint16_t port) {
  PortDevice* device = Owner(port);
  return device ? device->In16(port) : 0xFFFF;
}

void PortOut16(uint16_t port, uint16_t value) {
  if (PortDevice* device = Owner(port)) device->Out16(port, value);
}
