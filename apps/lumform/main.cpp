// lumform: looks at form definitions from the command line. Each subcommand lives in its own
// cmd_*.cpp and registers itself; see cli.h.
#include "cli.h"

int main(int argc, char** argv) { return lumform::Main(argc, argv); }
