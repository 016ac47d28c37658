/*
 * Starts the program; its exit code is that of runProgram.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return varnek::runProgram(argc, argv);
}
