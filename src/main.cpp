// Program entry of the workstation.
#include <cstdio>

#include "foundation/Modules.h"

int main(int, char**) {
    quor::InitModules();
    quor::FinalModules();
    return 0;
}
