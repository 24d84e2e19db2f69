// Interface of the setup dialogs: the main setup window behind the "Setup" button and the
// printer window that every print job opens.
#pragma once

// Action of the "Setup" button: glyphs, switches, the six board colours, the cursor, panel
// and remark colours; stored in setup.dat when changed.
void Setup();
// The printer dialog: 1 when "Print" was pressed (its changes stored when there were any),
// 0 when it was closed (its changes dropped).
int PrinterSetup();
