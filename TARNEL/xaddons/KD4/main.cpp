/*
 * Passes the program's arguments to kd4Main and exits with its result.
 */
#include "kd4main.h"

int main(int argc, char **argv)
{
    return kd4Main(argc, argv);
}
