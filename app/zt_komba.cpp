#include "app/zt_komba.h"

#include "app/zt_kombadlg.h"
#include "setups/ProgramFolders.h"
#include "setups/SetupStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace komba {

// The project's version, the one `komba --version` prints too.
const char kVersionText[] = "V" KOMBA_VERSION;
const char kInternalVersionText[] = "in-V" KOMBA_VERSION;

namespace {

// The window's folders, from its executable's place (see ProgramFolders.h).
ProgramFolders WindowFolders() {
    return FindProgramFolders(QCoreApplication::applicationDirPath().toStdString(),
                              UserDataFolder(std::string()));
}

}  // namespace

QString AssetFolder() {
    const ProgramFolders folders = WindowFolders();
    std::string error;
    if (!SeedUserAssets(folders, error)) std::fprintf(stderr, "komba-window: %s\n", error.c_str());
    // In the system's own spelling (backslashes on Windows), as the folder is shown
    // and compared there.
    return QDir::toNativeSeparators(QString::fromStdString(folders.assets));
}

const char kWindowFontFamily[] = "DejaVu Sans";

void PrepareWindowPlatform() {
#ifdef _WIN32
    // FreeType draws the glyphs, as on Linux, rather than the system's rasterizer:
    // with the same font the texts then take the same room (where a value wraps
    // depends on it). A platform the user names stays as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
    }
#endif
}

bool UseWindowFont() {
    bool loaded = true;
    for (const char* file : {":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"}) {
        loaded = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && loaded;
    }
    const QString family = QString::fromLatin1(kWindowFontFamily);
    // The settings panel asks for Arial; where there is none (Linux, wine) it gets
    // the window's font rather than whatever the system falls back to.
    QFont::insertSubstitution(QStringLiteral("Arial"), family);
    // The size the Linux desktop gives the toolkit's own controls by default, so that
    // boxes and lists are laid out alike on every platform.
    QFont font(family);
    font.setPointSize(9);
    // Glyphs fitted to the pixel grid vertically only, as the Linux desktop's default
    // (slight hinting) does; Windows would fit them both ways, and texts would then
    // take other widths there. Fonts that say nothing of it inherit it.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);
    return loaded;
}

bool InternalModeMarker(const QString& assetFolder) {
    QFile marker(assetFolder + QStringLiteral("data.data"));
    return marker.open(QIODevice::ReadOnly);
}

QString VersionText(bool internalMode) {
    return QString::fromLatin1(internalMode ? kInternalVersionText : kVersionText);
}

std::string PortOverride(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0) return argv[i + 1];
    }
    const char* env = std::getenv("KOMBA_PORT");
    return env != nullptr ? std::string(env) : std::string();
}

void ApplyDarkLook() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(18, 22, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0, 0, 0));
    dark.setColor(QPalette::AlternateBase, QColor(32, 38, 50));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(32, 38, 50));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0, 170, 255));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::ToolTipBase, QColor(32, 38, 50));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    QApplication::setPalette(dark);
}

bool ParseWindowOptions(int argc, char** argv, WindowOptions& options, std::string& error) {
    options.assetFolder = AssetFolder();
    // The pictures and sounds are found from the program's own place, whatever
    // folder it was started in.
    const ProgramFolders folders = WindowFolders();
    options.shippedFolder = QString::fromStdString(folders.shippedAssets);
    const std::string shared = folders.shared;
    options.panelFolder = QString::fromStdString(shared);
    options.soundFolder = shared.substr(0, shared.size() - 1);
    options.driftSoundPath = shared + "wav/aggressive_drifting_sounds.mp3";
    options.portPath = PortOverride(argc, argv);
    options.screenshotDelayMs = 4000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            ++i;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshotPath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--screenshot-delay" && hasValue) {
            bool ok = false;
            options.screenshotDelayMs = QString::fromLatin1(argv[++i]).toInt(&ok);
            if (!ok || options.screenshotDelayMs < 0) {
                error = "--screenshot-delay takes milliseconds, not \"" + std::string(argv[i]) +
                        "\"";
                return false;
            }
        } else if (arg == "--milestones") {
            options.milestones = true;
        } else {
            error = "unknown argument \"" + arg + "\" (known: --port PATH, --screenshot FILE, "
                    "--screenshot-delay MS, --milestones)";
            return false;
        }
    }
    return true;
}

CZT_KombaApp::CZT_KombaApp(int& argc, char** argv) : argc_(argc), argv_(argv) {}

CZT_KombaApp::~CZT_KombaApp() = default;

int CZT_KombaApp::Run() {
    PrepareWindowPlatform();
    QApplication app(argc_, argv_);
    QApplication::setApplicationDisplayName(QStringLiteral("komba"));
    ApplyDarkLook();
    UseWindowFont();

    WindowOptions options;
    std::string error;
    if (!ParseWindowOptions(argc_, argv_, options, error)) {
        std::fprintf(stderr, "komba-window: %s\n", error.c_str());
        return 2;
    }
    CZT_KombaDlg window(options);
    // The window is the whole program: closing it ends the process.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QApplication::exec();
    return 0;
}

}  // namespace komba
