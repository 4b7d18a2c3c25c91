#pragma once
// The command line: squadrun run | play | save show | save reset.
namespace app {

int Main(int argc, char** argv);

}  // namespace app
