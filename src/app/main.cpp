/*
 * Installs the viewer, then returns what app::Main makes of the command line.
 */
#include "app/commands/cli.h"
#include "app/viewer/viewer.h"

int main(int argc, char** argv) {
    app::InstallViewer();
    return app::Main(argc, argv);
}
