#pragma once

// HardwareInterface: the data-acquisition interface as the program's mode
// changes ask it (what record mode checks before it is entered). The
// acquisition layer implements it; the program owns one object and
// deletes it through this interface.

#include <string>

class HardwareInterface {
public:
    virtual ~HardwareInterface() = default;

    // 0 ready; 1 and 16 absent or not configured; 1024 two incompatible
    // USB interfaces plugged in.
    virtual int Status() const = 0;
    // True for interfaces that configure themselves (no InstaCal).
    virtual bool IsAutoConfigured() const = 0;
    // The number of interfaces found and the identifier of interface
    // `index` (0 when there is none).
    virtual int InterfaceCount() const = 0;
    virtual int InterfaceId(int index) const = 0;
    virtual int DeviceType() const = 0;
    // Bits per sample: 8, 12 or 16.
    virtual int GetResolution() const = 0;
    // The role of jaw-tracker axis `axis` (0 to 5); 1 marks the axis whose
    // zero target is half the range.
    virtual int AxisChannel(int axis) const = 0;
    virtual bool SupportsDirectRead() const = 0;
    virtual int UnitCount() const = 0;
    // The channel numbers of unit `unit` (at most 16) into `channels`;
    // returns their count.
    virtual int GetChannels(int unit, int* channels) const = 0;
    // The device's description text.
    virtual std::string DeviceInfo() const = 0;
    // The device's name, at most size - 1 characters and a zero.
    virtual void DeviceName(char* buffer, int size) const = 0;
};
