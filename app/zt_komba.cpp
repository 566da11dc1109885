#include "app/zt_komba.h"

#include "app/zt_kombadlg.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>
#include <cstring>

namespace komba {

const char kVersionText[] = "V1.2.0";
const char kInternalVersionText[] = "in-V1.2.0";

QString AssetFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/");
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

CZT_KombaApp::CZT_KombaApp(int& argc, char** argv) : argc_(argc), argv_(argv) {}

CZT_KombaApp::~CZT_KombaApp() = default;

int CZT_KombaApp::Run() {
    QApplication app(argc_, argv_);
    QApplication::setApplicationDisplayName(QStringLiteral("komba"));

    WindowOptions options;
    options.assetFolder = AssetFolder();
    options.portPath = PortOverride(argc_, argv_);
    CZT_KombaDlg window(options);
    // The window is the whole program: closing it ends the process.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QApplication::exec();
    return 0;
}

}  // namespace komba
