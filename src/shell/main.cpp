/*
 * Hands the command line to run() and exits with its result.
 */
#include "shell/run.hpp"

int main(int argc, char** argv) { return larkhold::shell::run(argc, argv); }
