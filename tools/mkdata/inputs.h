// Interface of the kit's inputs: the Debian files it reads and the packages that bring them.
#pragma once

#include <string>
#include <vector>

// One input file and the package that installs it.
struct Input {
    const char *path;
    const char *package;
};

constexpr Input kTaipei16{"/usr/share/fonts/X11/misc/taipei16.pcf.gz", "xfonts-intl-chinese"};
constexpr Input kTaipei24{"/usr/share/fonts/X11/misc/taipei24.pcf.gz", "xfonts-intl-chinese"};
constexpr Input kTerminus24{"/usr/share/fonts/X11/misc/ter-u24n_unicode.pcf.gz", "xfonts-terminus"};
constexpr Input kTerminus24Bold{"/usr/share/fonts/X11/misc/ter-u24b_unicode.pcf.gz",
                                "xfonts-terminus"};
constexpr Input kUnifont{"/usr/share/unifont/unifont.hex", "unifont"};
constexpr Input kChewingTree{"/usr/share/libchewing/index_tree.dat", "libchewing3-data"};
constexpr Input kChewingDictionary{"/usr/share/libchewing/dictionary.dat", "libchewing3-data"};
constexpr Input kUnihanReadings{"/usr/share/unicode/Unihan_Readings.txt.bz2", "unicode-data"};
constexpr Input kUnicodeData{"/usr/share/unicode/UnicodeData.txt", "unicode-data"};
constexpr Input kUKai{"/usr/share/fonts/truetype/arphic/ukai.ttc", "fonts-arphic-ukai"};
constexpr Input kUMing{"/usr/share/fonts/truetype/arphic/uming.ttc", "fonts-arphic-uming"};
constexpr Input kKaitiM{"/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf",
                        "fonts-arphic-bkai00mp"};
constexpr Input kMingti2L{"/usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf",
                          "fonts-arphic-bsmi00lp"};
constexpr Input kZenHei{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "fonts-wqy-zenhei"};

// Face numbers inside the font collections: the Taiwan faces of the AR PL fonts.
constexpr int kUMingTW = 2;
constexpr int kUKaiTW = 2;

// The path of the input; throws, naming the package, when the file is missing.
std::string Need(const Input &in);
// The whole file.
std::vector<unsigned char> ReadAll(const Input &in);
// The whole content of a bzip2-compressed file.
std::vector<unsigned char> ReadBzip2(const Input &in);
