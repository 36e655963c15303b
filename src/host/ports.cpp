#include "host/ports.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// Read on every port access, possibly while another thread attaches or removes the device.
std::atomic<PortDevice*> attached {nullptr};

PortDevice* Owner(uint16_t port) {
  PortDevice* device = attached.load(std::memory_order_acquire);
  return device && device->Claims(port) ? device : nullptr;
}

void RunOne(PortDevice& device, PortOp& op) {
  switch (op.kind) {
    case PortOp::Kind::In8: op.value = device.In8(op.port); break;
    case PortOp::Kind::Out8: device.Out8(op.port, static_cast<uint8_t>(op.value)); break;
    case PortOp::Kind::In16: op.value = device.In16(op.port); break;
    case PortOp::Kind::Out16: device.Out16(op.port, op.value); break;
  }
}

}  // namespace

void PortDevice::Transfer(PortOp* ops, size_t count) {
  for (size_t i = 0; i < count; ++i) RunOne(*this, ops[i]);
}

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

void PortTransfer(PortOp* ops, size_t count) {
  PortDevice* device = attached.load(std::memory_order_acquire);
  bool claimed = device != nullptr;
  // A burst goes back and forth between a few ports: the device is asked about each once.
  uint16_t asked[8];
  size_t askedCount = 0;
  for (size_t i = 0; claimed && i < count; ++i) {
    uint16_t port = ops[i].port;
    if (std::find(asked, asked + askedCount, port) != asked + askedCount) continue;
    claimed = device->Claims(port);
    if (askedCount < std::size(asked)) asked[askedCount++] = port;
  }
  if (claimed) {
    device->Transfer(ops, count);
    return;
  }
  // Some ports answer as the empty bus: one access at a time.
  for (size_t i = 0; i < count; ++i) {
    PortOp& op = ops[i];
    switch (op.kind) {
      case PortOp::Kind::In8: op.value = PortIn8(op.port); break;
      case PortOp::Kind::Out8: PortOut8(op.port, static_cast<uint8_t>(op.value)); break;
      case PortOp::Kind::In16: op.value = PortIn16(op.port); break;
      case PortOp::Kind::Out16: PortOut16(op.port, op.value); break;
    }
  }
}
