// The opponent's offers. The server says "Draw offered by NAME in game N: ...", "Takeback of
// K half-moves requested by NAME in game N: ..." and "Match offer from NAME: TERMS. Type accept
// NAME or decline NAME."; each is kept, then asked in a question box over the game's board (in
// the middle for a match), where the output window would soon scroll it away.
#include "connection/offers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/main_loop.h"
#include "gamemodel/open_games.h"
#include "shared/play_settings.h"

namespace {

enum class OfferKind { kDraw, kTakeback, kMatch };

constexpr int kNameMax = 15;   // characters of a user name
constexpr int kOffersKept = 4; // offers waiting at most (a newer one of the same kind replaces)

struct Offer {
    bool waiting = false;
    OfferKind kind = OfferKind::kDraw;
    char name[kNameMax + 1] = "";
    int game = 0;        // the server's game number (draw, take-back)
    int half_moves = 0;  // a take-back's length
    int events = 0;      // the game's server events when offered: a move later voids it
    char terms[40] = ""; // a match's terms as the server gave them
};
Offer offers[kOffersKept];

// Reads a user name at *p up to one of the stop characters; only names the server gives
// (letters, digits, '_' and '-'), so that the answer never carries anything else.
bool ReadName(const char *&p, const char *stops, char (&out)[kNameMax + 1]) {
    int n = 0;
    while (p[n] && !std::strchr(stops, p[n])) {
        const char c = p[n];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok || n >= kNameMax) return false;
        n++;
    }
    if (n == 0 || !p[n]) return false;
    std::memcpy(out, p, (size_t)n);
    out[n] = 0;
    p += n;
    return true;
}

bool ReadInt(const char *&p, int lo, int hi, int *out) {
    long v = 0;
    int n = 0;
    while (p[n] >= '0' && p[n] <= '9' && n < 6) v = v * 10 + (p[n++] - '0');
    if (n == 0 || v < lo || v > hi) return false;
    *out = (int)v;
    p += n;
    return true;
}

bool Skip(const char *&p, const char *word) {
    const size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

bool ReadOffer(const char *line, Offer &o) {
    const char *p = line;
    if (Skip(p, "Draw offered by ")) {
        o.kind = OfferKind::kDraw;
        return ReadName(p, " ", o.name) && Skip(p, " in game ") && ReadInt(p, 1, 127, &o.game);
    }
    if (Skip(p, "Takeback of ")) {
        o.kind = OfferKind::kTakeback;
        return ReadInt(p, 1, 999, &o.half_moves) && Skip(p, " half-move") &&
               (Skip(p, "s requested by ") || Skip(p, " requested by ")) &&
               ReadName(p, " ", o.name) && Skip(p, " in game ") && ReadInt(p, 1, 127, &o.game);
    }
    if (Skip(p, "Match offer from ")) {
        o.kind = OfferKind::kMatch;
        if (!ReadName(p, ":", o.name) || !Skip(p, ": ")) return false;
        const char *end = std::strstr(p, ". Type accept ");
        if (!end) return false;
        // The terms, shortened to fit the box: "10 min, 0 s/move, you play black".
        std::string terms(p, (size_t)(end - p));
        for (const auto &[from, to] :
             {std::pair{" minutes", " min"}, {" seconds a move", " s/move"}})
            for (size_t at; (at = terms.find(from)) != std::string::npos;)
                terms.replace(at, std::strlen(from), to);
        std::snprintf(o.terms, sizeof o.terms, "%s", terms.c_str());
        return true;
    }
    return false;
}

// Sends an answer to the server, shown in the output window as a typed command would be.
void Answer(const char *command) {
    ArgHis(14, "%s%s", kServerPrompt, command);
    char line[64];
    std::snprintf(line, sizeof line, "%s\n", command);
    SendCmd(line);
}

void Ask(Offer &o) {
    GAME *gp = o.kind == OfferKind::kMatch ? nullptr : FindGame(o.game);
    if (o.kind != OfferKind::kMatch && (!gp || gp->type != 1)) return; // no longer played
    char title[48], note[64];
    switch (o.kind) {
    case OfferKind::kDraw:
        std::snprintf(title, sizeof title, "Draw offered. Accept ?");
        std::snprintf(note, sizeof note, "%s offers a draw in game %d.", o.name, o.game);
        break;
    case OfferKind::kTakeback:
        std::snprintf(title, sizeof title, "Take-back asked. Accept ?");
        std::snprintf(note, sizeof note, "%s: take back %d half-move%s", o.name, o.half_moves,
                      o.half_moves == 1 ? "" : "s");
        break;
    case OfferKind::kMatch:
        std::snprintf(title, sizeof title, "Match offer from %s. Play ?", o.name);
        std::snprintf(note, sizeof note, "%s", o.terms);
        break;
    }
    int x = 165, y = 190;
    if (gp && (gp->use == 2 || gp->use == 3)) {
        x = gp->use == 3 ? 0 : 321;
        y = 350;
    }
    const bool yes = Response(x, y, title, 1, 1, note) != 0;
    char command[40];
    if (o.kind == OfferKind::kMatch) {
        std::snprintf(command, sizeof command, "%s %s", yes ? "accept" : "decline", o.name);
        Answer(command);
        return;
    }
    if (!yes) return;
    // A move made meanwhile ended the offer on the server: accepting now would make an offer.
    gp = FindGame(o.game);
    if (!gp || gp->type != 1 || gp->total_xqnt_no != o.events) {
        InsertHistory("The offer lapsed: a move was made meanwhile.", 12);
        return;
    }
    Answer(o.kind == OfferKind::kDraw ? "draw" : "takeback");
}

} // namespace

void NoteOffer(const char *line) {
    if (!play_settings.offer_box || !line) return;
    Offer o;
    if (!ReadOffer(line, o)) return;
    if (o.kind != OfferKind::kMatch) {
        const GAME *gp = FindGame(o.game);
        if (!gp || gp->type != 1) return;
        o.events = gp->total_xqnt_no;
    }
    o.waiting = true;
    Offer *slot = nullptr;
    for (Offer &k : offers)
        if (k.waiting && k.kind == o.kind && std::strcmp(k.name, o.name) == 0) slot = &k;
    for (Offer &k : offers)
        if (!slot && !k.waiting) slot = &k;
    if (!slot) slot = &offers[kOffersKept - 1];
    *slot = o;
}

void AskOffers() {
    for (Offer &o : offers) {
        if (!o.waiting) continue;
        Offer asked = o;
        o.waiting = false;
        if (play_settings.offer_box) Ask(asked);
    }
}

int OffersWaiting() {
    int n = 0;
    for (const Offer &o : offers) n += o.waiting;
    return n;
}
