// The tool's own version; the resource script and --version both use it.
#pragma once

#define TARROW_CLI_VERSION_MAJOR 1
#define TARROW_CLI_VERSION_MINOR 0
#define TARROW_CLI_VERSION_PATCH 0
#define TARROW_CLI_VERSION_TEXT "1.0.0"
