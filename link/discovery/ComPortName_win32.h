#pragma once
// How a port the user or discovery names becomes the device path CreateFile opens.
#include <string>

#include "link/PortLocation.h"

namespace komba {

// "COM12" (any case) and a discovered number 12 both become "\\.\COM12": the
// prefix makes numbers above 9 work. A path already in the device namespace is
// kept; any other name is put into it. Empty when there is no port at all.
std::string ComDevicePath(const PortLocation& port);

// The name the user sees for a COM port number: 12 -> "COM12".
std::string ComPortName(int number);

}  // namespace komba
