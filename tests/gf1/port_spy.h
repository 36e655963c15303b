// A device on the port bus that records every access and passes it on to the device behind
// it (or answers as an empty bus).
#pragma once
#include <cstdint>
#include <vector>

#include "host/ports.h"

struct PortAccess {
  bool write;
  int width;
  uint16_t port;
  uint16_t value;
};

// A write to one of the card's registers, as the driver made it.
struct RegisterWrite {
  uint8_t index;
  uint16_t value;
  int width;
  bool operator==(const RegisterWrite&) const = default;
};

class PortSpy : public PortDevice {
 public:
  explicit PortSpy(PortDevice* inner = nullptr) : inner(inner) {}
  bool Claims(uint16_t) const override { return true; }
  uint8_t In8(uint16_t port) override {
    uint8_t value = Owns(port) ? inner->In8(port) : 0xFF;
    log.push_back({false, 8, port, value});
    return value;
  }
  void Out8(uint16_t port, uint8_t value) override {
    log.push_back({true, 8, port, value});
    if (Owns(port)) inner->Out8(port, value);
  }
  uint16_t In16(uint16_t port) override {
    uint16_t value = Owns(port) ? inner->In16(port) : 0xFFFF;
    log.push_back({false, 16, port, value});
    return value;
  }
  void Out16(uint16_t port, uint16_t value) override {
    log.push_back({true, 16, port, value});
    if (Owns(port)) inner->Out16(port, value);
  }

  // The register writes at a base, in order, decoded from the select and data ports.
  std::vector<RegisterWrite> RegisterWrites(uint16_t base) const {
    std::vector<RegisterWrite> writes;
    uint8_t selected = 0;
    for (const PortAccess& a : log) {
      if (!a.write) continue;
      if (a.port == base + 0x103) selected = static_cast<uint8_t>(a.value);
      if (a.port == base + 0x104) writes.push_back({selected, a.value, a.width});
      if (a.port == base + 0x105) writes.push_back({selected, a.value, a.width});
    }
    return writes;
  }

  std::vector<PortAccess> log;

 private:
  bool Owns(uint16_t port) const { return inner && inner->Claims(port); }
  PortDevice* inner;
};
