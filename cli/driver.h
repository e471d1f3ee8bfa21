// The command-line driver: one Document for the whole run, arguments processed strictly
// from left to right, one pipeline run per file (or standard input), and the exit status.
#pragma once

namespace vorl {

int runDriver(int argc, char** argv);

}  // namespace vorl
