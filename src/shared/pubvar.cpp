// The shared state read across subsystems.
#include "shared/pubvar.h"

int login = -1;
char my_name[17];
int network_status = 0;
int network_hold = 0;
int command_mode = 0;
int ET_POS = 0;
int area = -1;
int read_game = -1;
unsigned send_no = 0;
char button_buf[221];
int screen_flag = 0;
void (*screen_flag_refresh)() = nullptr;
