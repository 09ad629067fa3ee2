// keepalive stop: ends the running keep-alive, console or service, from anywhere on the machine.
#pragma once

namespace cli {

// Asks the running keep-alive to stop, and waits for it to leave the board as planned.
int RunKeepAliveStop();

}  // namespace cli
