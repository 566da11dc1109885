/*
 * Creates the application from the command line; its Run result is the exit code.
 */
#include "app/zt_komba.h"

int main(int argc, char** argv) {
    komba::CZT_KombaApp app(argc, argv);
    return app.Run();
}
