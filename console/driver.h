#pragma once

namespace vesk::console {

// Walks the arguments left to right, processes every file (or standard input) and returns
// the exit status: 2 when any document had errors, 1 when any had warnings, else 0.
int runDriver(int argc, char** argv);

}  // namespace vesk::console
