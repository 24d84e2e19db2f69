// Interface of the live-play settings and their file play.cfg (beside setup.dat, whose layout
// they leave alone).
#pragma once

// The live-play settings; each is 1 on, 0 off.
struct PlaySettings {
    int premove = 1;   // a move dropped on the opponent's turn waits and is sent at their move
    int sound = 1;     // moves, checks, game start and end and low time are heard
    int offer_box = 1; // the opponent's offers are asked in a question box
    int move_list = 0; // the free half beside a single board lists the shown game's moves
};

extern PlaySettings play_settings;                    // the user's live-play settings
constexpr const char *kPlaySettingsFile = "play.cfg"; // their file in the working directory

// Reads play.cfg; a missing file is written with the defaults. Unknown or malformed lines are
// left out, their settings keep the defaults.
void LoadPlaySettings();
// Writes the settings to play.cfg; false when it cannot be written.
bool SavePlaySettings();
// Reads the settings from a text ("name=0" or "name=1" a line, '#' comments) into s.
void ReadPlaySettings(const char *text, PlaySettings &s);
