#pragma once

namespace varnek {

// The start sequence: sets up the application, opens the start menu and runs until it closes.
int runProgram(int argc, char** argv);

}  // namespace varnek
