#pragma once
// Where the program's files are, for the two ways it is laid out:
//  - portable (a build tree, an unpacked zip): everything beside the executable,
//    "assets/" (firmware files, db.sqlite, the marker file), "wav/" and "res/";
//  - installed (bin/ with share/komba/ beside it, as under /usr or in the
//    Windows installer's folder): the sounds, pictures and the shipped asset folder
//    are read-only in share/komba/, and what the program writes (the update
//    check's firmware files and team settings) goes to the user's data folder,
//    which starts as a copy of the shipped db.sqlite.
#include <string>

namespace komba {

struct ProgramFolders {
    bool installed = false;
    std::string shared;         // holds "wav/" and "res/"; ends with a separator
    std::string assets;         // the asset folder the program reads and writes; ends with one
    std::string shippedAssets;  // installed: the read-only shipped asset folder; else empty
};

// `programFolder` is the folder of the running executable; `userData` is the
// user's data folder (UserDataFolder), used only for an installed program. A
// portable "assets/" folder beside the executable wins over an installed layout.
ProgramFolders FindProgramFolders(const std::string& programFolder, const std::string& userData);

// For an installed program: makes the user's asset folder and puts the shipped
// db.sqlite into it when it has none, so the update check has a database to add
// to. Never overwrites a database the user has. False with `error` set when the
// folder or the copy cannot be made; nothing to do is success.
bool SeedUserAssets(const ProgramFolders& folders, std::string& error);

}  // namespace komba
