// The I/O port bus. A device claims a range of ports; a read of a port no device claims
// gives all bits set, as an empty ISA bus does.
#pragma once
#include <cstdint>

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool Claims(uint16_t port) const = 0;
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual uint16_t In16(uint16_t port) = 0;
  virtual void Out16(uint16_t port, uint16_t value) = 0;
};

// nullptr removes the device.
void AttachPortDevice(PortDevice* device);

uint8_t PortIn8(uint16_t port);
void PortOut8(uint16_t port, uint8_t value);
uint16_t PortIn16(uint16_t port);
void PortOut16(uint16_t port, uint16_t value);
