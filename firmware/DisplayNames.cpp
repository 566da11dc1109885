/*
 * Builds the names a firmware list shows for image and program-card files. A name is a profile
 * prefix found in the file name, then the version from the first capital V, then, for families 13
 * and 1, a suffix for the model. For family 1, ListedImageName also decides whether a file is
 * listed at all.
 */
#include "firmware/FirmwareChooser.h"

#include "firmware/NameParts.h"

namespace komba {

namespace {

// From the first capital V up to the extension (or the end of the name).
std::string Version(const std::string& name, const char* extension) {
    // "(drift)V28.spg" with ".spg" gives "V28"; without the extension, the rest of the name from
    // the V is taken, and a name without a V gives no version.
    size_t start = name.find('V');
    if (start == std::string::npos) return "";
    size_t end = name.find(extension, start);
    return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct Profile {
    const char* word;
    const char* prefix;
};

// Looked for in this order; the first word found names the profile.
constexpr Profile kProfiles[] = {
    {"mod0", "Modify0 "},     {"mod1", "Modify1 "}, {"mod2", "Modify2 "},
    {"rock", "Rock Crawler "}, {"scr", "Vizov Uvor Race "}, {"sto0", "Stock0 "},
    {"sto1", "Stock1 "},      {"drift", "Drift "},  {"EV8", "EV8 "},
    {"Pro", "Pro "},
};

// Versions the Zelvaron line's loader does not take.
constexpr const char* kFamily1Excluded[] = {"V10", "V11", "V12", "V13", "V14",
                                            "V15", "V16", "V28", "V54"};

// An explicit family letter decides; with none, the parts "s-", "r-" and "p-" are tried in that
// order, and any other letter gives no suffix.
std::string SolvantaSuffix(const std::string& name, char letter) {
    switch (letter) {
    case 's': return " - for Solvanta S";
    case 'r': return " - for Solvanta R";
    case 'p': return " - for Solvanta Pro";
    case '0': return " - for Solvanta 035A";
    case '\0':
        if (HasPart(name, "s-")) return " - for Solvanta S";
        if (HasPart(name, "r-")) return " - for Solvanta R";
        if (HasPart(name, "p-")) return " - for Solvanta Pro";
        return "";
    default: return "";
    }
}

bool ZelvaronSuffix(const std::string& name, char letter, bool internalMode,
                    std::string& suffix) {
    // A file whose name holds an excluded version is left out of the list, whatever its letter.
    for (const char* version : kFamily1Excluded) {
        if (HasPart(name, version)) return false;
    }
    if (letter == 'p' || (letter == '\0' && HasPart(name, "p-"))) {
        suffix = " - for KOMBA-4";
        return true;
    }
    // Letter '0' gets a suffix only in internal mode; letters such as 's' or 'r' never do, so
    // those files are not listed.
    if (letter == '0' && internalMode) {
        suffix = " - for KOMBA-4 035A";
        return true;
    }
    return false;
}

}  // namespace

std::string ImageBaseName(const std::string& fileName) {
    std::string name;
    for (const Profile& profile : kProfiles) {
        // The first profile word found wins, so the order of kProfiles decides a name that holds
        // two; a name with none gets only its version.
        if (HasPart(fileName, profile.word)) {
            name = profile.prefix;
            break;
        }
    }
    return name + Version(fileName, ".spg");
}

bool ListedImageName(const std::string& fileName, char familyLetter, int family,
                     bool internalMode, std::string& name) {
    std::string suffix;
    if (family == 13) {
        suffix = SolvantaSuffix(fileName, familyLetter);
    } else if (family == 1) {
        if (!ZelvaronSuffix(fileName, familyLetter, internalMode, suffix)) return false;
    }
    // Families other than 13 and 1 arrive here with an empty suffix.
    name = ImageBaseName(fileName) + suffix;
    return true;
}

std::string ImageDisplayName(const std::string& fileName, char familyLetter) {
    std::string name;
    // Family 13 always lists the file, so the result is not checked.
    ListedImageName(fileName, familyLetter, 13, false, name);
    return name;
}

std::string CardDisplayName(const std::string& fileName, const std::string& cardKind) {
    // Any kind but "LED" takes the second prefix; the version runs up to ".pgd".
    const char* prefix = cardKind == "LED" ? "Vizuz EZE Dareziv Ivav " : "Varez UVU Duzevoz Evaz ";
    return prefix + Version(fileName, ".pgd");
}

}  // namespace komba
