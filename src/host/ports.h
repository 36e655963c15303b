// The I/O port bus. A device claims a range of ports; a read of a port no device claims
// gives all bits set, as an empty ISA bus does.
#pragma once
#include <cstddef>
#include <cstdint>

// One access of a burst: what is written, or, once the burst has run, what was read.
// A plain aggregate, so that a burst's storage costs nothing until it is filled.
struct PortOp {
  enum class Kind : uint8_t { In8, Out8, In16, Out16 };
  Kind kind;
  uint16_t port;
  uint16_t value;
};

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool Claims(uint16_t port) const = 0;
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual uint16_t In16(uint16_t port) = 0;
  virtual void Out16(uint16_t port, uint16_t value) = 0;
  // A burst of accesses, in order; ports the device does not claim answer as the empty bus
  // does. A device may take them as made at one moment; this one makes them one by one.
  virtual void Transfer(PortOp* ops, size_t count);
};

// nullptr removes the device.
void AttachPortDevice(PortDevice* device);

uint8_t PortIn8(uint16_t port);
void PortOut8(uint16_t port, uint8_t value);
uint16_t PortIn16(uint16_t port);
void PortOut16(uint16_t port, uint16_t value);
// The accesses in order, as one burst: what a string of port instructions does in a few
// microseconds. Reads leave their values in their ops.
void PortTransfer(PortOp* ops, size_t count);
