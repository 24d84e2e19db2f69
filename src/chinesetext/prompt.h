// Interface of the prompt line and text input: the shared text buffers.
#pragma once

extern char key_buf[1026];  // the main input field: 1024 characters, blank padded, zero at 1024
extern char send_buf[1035]; // shared buffer for formatted messages and outgoing commands
