// The brakenvale executable: everything is in the host library.
#include "host/host.h"

int main(int argc, char** argv) { return brakenvale::host::runHost(argc, argv); }
