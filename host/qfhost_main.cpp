// qfhost apply PLUGIN IN OUT [KEY=VALUE ...] [--descriptor FILE] [--out-descriptor FILE] [--aete FILE] [--dialog]
#include "host/cli_support.h"

int main(int argc, char** argv) { return qf::host::QfhostMain(argc, argv); }
