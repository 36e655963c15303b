/*
 * Stands for the whole I/O port bus with one attached PortDevice. Each single access loads that
 * pointer once, asks the device whether it claims the port, and either forwards the access or
 * answers as the empty bus does (0xFF or 0xFFFF, writes dropped). PortTransfer hands a whole burst
 * to the device's Transfer. The default Transfer runs each op through RunOne, so an unclaimed port
 * inside a burst still answers as the empty bus.
 */
#include "host/ports.h"

#include <atomic>

namespace {

// Read on every port access, possibly while another thread attaches or removes the device.
std::atomic<PortDevice*> attached {nullptr};

// Loads the pointer once, so the claim check and the access that follows use the same device even
// if another thread attaches a new one in between.
PortDevice* Owner(uint16_t port) {
  PortDevice* device = attached.load(std::memory_order_acquire);
  return device && device->Claims(port) ? device : nullptr;
}

// One access on the bus: the device's answer, or the empty bus's.
void RunOne(PortDevice* device, PortOp& op) {
  if (!device || !device->Claims(op.port)) {
    // A write to an unclaimed port is simply dropped; only reads need a value.
    if (op.kind == PortOp::Kind::In8) op.value = 0xFF;
    if (op.kind == PortOp::Kind::In16) op.value = 0xFFFF;
    return;
  }
  switch (op.kind) {
    case PortOp::Kind::In8: op.value = device->In8(op.port); break;
    case PortOp::Kind::Out8: device->Out8(op.port, static_cast<uint8_t>(op.value)); break;
    case PortOp::Kind::In16: op.value = device->In16(op.port); break;
    case PortOp::Kind::Out16: device->Out16(op.port, op.value); break;
  }
}

}  // namespace

void PortDevice::Transfer(PortOp* ops, size_t count) {
  for (size_t i = 0; i < count; ++i) RunOne(this, ops[i]);
}

// Release pairs with the acquire loads, so a thread that sees the new pointer also sees the device
// fully built.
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
  // With no device, RunOne(nullptr) fills each read with all bits set and ignores each write.
  if (PortDevice* device = attached.load(std::memory_order_acquire)) {
    device->Transfer(ops, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) RunOne(nullptr, ops[i]);
}
