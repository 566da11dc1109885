#pragma once
// One entry of the update description: a team setting or a firmware file.
#include <optional>
#include <string>

namespace komba {

struct TeamData {
    std::string driverName;
    std::string teamClass;
    std::string date;
    std::string firmwareVersion;
    std::string escModel;
    std::string code;  // decimal digits as published
    int motorRotation = 0;
    int runningMode = 0;
    int cutoff = 0;
    int pac3 = 0;
    int vtc3 = 0;
    int abs = 0;
    int dragBrake = 0;
    int reverse = 0;
    int neutralRange = 0;
    int overheat = 0;
    int slopeRate = 0;
    int boostStartRpm = 0;
    int superchargerTiming = 0;
    int superchargerDelay = 0;
    int timingAcceleration = 0;
    std::string fileText;  // firmware entries only
    std::string fileSize;
    std::string fileName;
};

// The stored driver index of a published driver name; 0 for any other name.
int DriverIndex(const std::string& name);

// The decimal value at the start of a text: leading white space, an optional
// sign, digits up to the first other character; 0 without digits. Values
// beyond the int range saturate.
int DecimalValue(const std::string& text);

// A team setting's code as DecimalValue reads it; empty when its digits go
// beyond the int range, where DecimalValue would saturate: a saturated code
// stored once would rank above every later one.
std::optional<int> DecimalCode(const std::string& text);

}  // namespace komba
