#pragma once
// The application object: toolkit set-up, the main window run until it closes,
// and the start-up facts every part of the program agrees on.
#include <QString>

#include <string>

namespace komba {

extern const char kVersionText[];
extern const char kInternalVersionText[];

// The asset folder: "assets/" beside the running program, or, installed, the
// user's data folder (seeded from the shipped database on first use).
QString AssetFolder();

// The family every text of the window is drawn in, on every platform.
extern const char kWindowFontFamily[];
// Before the application object: on Windows the toolkit draws text with FreeType as
// it does on Linux, unless QT_QPA_PLATFORM names a platform already.
void PrepareWindowPlatform();
// Loads the window's font from the program's resources, lets it stand in for the
// panel's Arial where the system has none, and makes it the application's font, for
// every kind of control (message boxes and lists too). Called after the style is set:
// setting a style brings back the platform's own fonts for some kinds of control.
// False when a font file could not be loaded (the system's fonts are used then).
bool UseWindowFont();
// Internal mode is on when "data.data" can be opened in the asset folder; its
// content does not matter.
bool InternalModeMarker(const QString& assetFolder);
QString VersionText(bool internalMode);

// The port the user named: "--port PATH" on the command line, else KOMBA_PORT;
// empty means discovery finds it.
std::string PortOverride(int argc, char** argv);

struct WindowOptions;

// The program's dialogs and message boxes in the window's dark look.
void ApplyDarkLook();
// Everything the command line and the environment say about the window:
//   --port PATH            the ESC's port (else KOMBA_PORT, else discovery)
//   --screenshot FILE      save the window's picture after --screenshot-delay MS
//                          (default 4000) and close
//   --milestones           print "painted" and "connected" as they happen
// False with a message in `error` for anything it does not know.
bool ParseWindowOptions(int argc, char** argv, WindowOptions& options, std::string& error);

class CZT_KombaApp {
public:
    CZT_KombaApp(int& argc, char** argv);
    ~CZT_KombaApp();
    CZT_KombaApp(const CZT_KombaApp&) = delete;
    CZT_KombaApp& operator=(const CZT_KombaApp&) = delete;

    // Shows the main window and returns when it has closed: the process then ends.
    int Run();

private:
    int& argc_;
    char** argv_;
};

}  // namespace komba
