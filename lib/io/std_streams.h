// Standard input, output and error as the program found them at start-up.
#pragma once

namespace vorl {

// Opens every one of descriptors 0, 1 and 2 that is closed on /dev/null, so that no file
// opened later takes its number: an error file given the number of standard output would
// receive the markup too. Called once, before anything else opens a file.
void openClosedStandardStreams();
// Whether descriptor 0, 1 or 2 was closed at start-up (reading or writing it then fails).
bool standardStreamWasClosed(int descriptor);

}  // namespace vorl
