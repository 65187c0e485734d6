/*
 * Hands the command line to runApplication with ApplicationEnd::EndProcess and returns its result.
 */
#include "shell/startup.h"

int main(int argc, char *argv[])
{
    return runApplication(argc, argv, ApplicationEnd::EndProcess);
}
