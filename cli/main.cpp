// vorl: arguments → options → documents → exit status.
#include "cli/driver.h"

int main(int argc, char** argv) { return vorl::runDriver(argc, argv); }
