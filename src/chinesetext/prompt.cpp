// The prompt line and text input.
#include "chinesetext/prompt.h"

char key_buf[1026];
char send_buf[1035];
