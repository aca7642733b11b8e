#include "app/start_up.h"
#include "bufr/bufr_input.h"

int main(int argc, char** argv) {
    // The workbench opens BUFR as it opens bulletins, known by their bytes.
    UseBufrForInputs();
    return RunApplication(argc, argv);
}
