// The floor of start-up: a C++ hello-world, built and linked as the
// toolchain builds any program (the shared C++ runtime), which is what a
// user's own small tool costs to start.
#include <iostream>

int main() { std::cout << "hello, world\n"; }
