/*
 * Passes the command line on and returns vux_main's result as exit status.
 */
#include "driver/startup.h"

int main(int argc, char** argv) { return vux_main(argc, argv); }
