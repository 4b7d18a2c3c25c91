/*
 * Installs the viewer before app::Main runs, and returns Main's result as the exit code.
 */
#include "app/cli.h"
#include "app/viewer.h"

int main(int argc, char** argv) {
    app::InstallViewer();
    return app::Main(argc, argv);
}
