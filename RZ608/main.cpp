// Tavrin: the calculator manager program.
#include "TavrinApp.h"

int main(int argc, char** argv)
{
    return TavrinMain(argc, argv);
}
