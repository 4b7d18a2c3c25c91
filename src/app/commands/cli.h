#pragma once
// The command line: the commands of command_table.h, parsed with their options and dispatched.
namespace app {

// Parses the command line and runs the command it names; returns the exit status (2: bad input).
int Main(int argc, char** argv);
// Parses and checks the command line only, running nothing; the same exit status for bad input.
int CheckCommandLine(int argc, char** argv);

}  // namespace app
