// The program unit of zelo.
#include "driver/mainprog.h"

int main(int argc, char** argv) { return zelo::MAINPROG(argc, argv); }
