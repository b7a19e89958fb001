// The vesk command: parses the arguments and runs the library over each input.
#include "driver.h"

int main(int argc, char** argv) { return vesk::console::runDriver(argc, argv); }
