#include "app/startup.hpp"

int main(int argc, char** argv) {
    return vyn::launcherMain(argc, argv);
}
