// Interface of the server's games: numbers, boards checked with the rules, clocks, the lines
// sent to players and observers, and the game commands.
#pragma once

#include "session.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Game numbers run 1..max_games (at most kMaxGames); a number is held by a game in play or by
// a kept record. Numbers above kClientGames (the highest the client follows) are given only
// when every lower one belongs to a game in play.
constexpr int kMaxGames = 999, kClientGames = 127;
// Events (moves and take-backs) of one game; the game is drawn when its list is full.
constexpr size_t kMaxEvents = 700;
// Time settings of a match: minutes for each side and seconds added after each move.
constexpr int kDefaultMinutes = 10, kMaxMinutes = 600, kMaxIncrement = 600;

enum class GameState { Playing, Over, Adjourned };

// A move of the line that leads to a game's position: from, to and the piece taken (0 none).
struct PlayedMove {
    uint8_t from, to, taken;
};

// One game: in play, or kept after its end (for look, and to resume an adjourned one).
struct Game {
    int number = 0;
    GameState state = GameState::Playing;
    std::string red_name, black_name;
    Session *red = nullptr, *black = nullptr; // the players' connections while in play
    // A guest player's connection number: only that login may resume the game (anyone may
    // take a guest's name later); 0 for a registered player.
    int red_login = 0, black_login = 0;
    std::vector<Session *> observers;
    int minutes = kDefaultMinutes, increment = 0;
    long long red_ms = 0, black_ms = 0; // time left; the side to move's counts from turn_start
    Clock::time_point turn_start;
    uint8_t board[90] = {};
    std::vector<std::string> events; // every event in order: square text or "undo"
    std::vector<PlayedMove> line;    // the moves of the position, take-backs removed
    Session *draw_by = nullptr;      // the player whose draw offer is open
    Session *takeback_by = nullptr;  // the player whose take-back request is open
    int takeback_count = 0;          // half-moves that request takes back
    std::string date;                // the day the game began, YYYY-MM-DD
    std::string result;              // how it ended ("Red wins: Black resigned.")
    unsigned long long ended = 0;    // order of ending, for dropping the oldest record
};

// An open match offer. resume is the number of the adjourned game it resumes, or 0.
struct MatchOffer {
    Session *from, *to;
    int minutes, increment;
    int resume;
};

// Every game and offer of the server.
struct GameTable {
    std::vector<std::unique_ptr<Game>> games; // by number; element 0 unused
    int max_games = kClientGames;             // the highest number
    int last_number = 0;                      // the number given last
    unsigned long long end_count = 0;         // games ended so far
    std::vector<MatchOffer> offers;
};

// The lines of one event for the game's players and observers.
using Lines = std::vector<std::string>;

GameTable &Games(Server &server);
// The game or record of the number, or none.
Game *FindGame(Server &server, long number);
// The game in play of the connection, or none.
Game *PlayingGame(Server &server, const Session &s);
// A new game in play between red and black with a free number (dropping the oldest record
// when all are held); none when every number belongs to a game in play.
Game *NewGame(Server &server, Session &red, Session &black, int minutes, int increment,
              Clock::time_point now);
// Puts an adjourned game back in play with the two players, red's or black's clock running.
void ResumeGame(Game &g, Session &red, Session &black, Clock::time_point now);
// 1 when red is to move, 0 black.
int ToMove(const Game &g);
// Seconds left of side (1 red, 0 black) at now.
long long SecondsLeft(const Game &g, int side, Clock::time_point now);

// Reads square text ("H2-E2", letters in any case) into two squares; false when it is none.
bool ReadSquareMove(std::string_view text, uint8_t &from, uint8_t &to);
// The square text of a square ("H2").
std::string SquareText(int square);

// The line forms.
std::string GameHead(const Game &g); // "Game 12 alice vs. bob"
// The numbers after a move text: red and black seconds, increment, ratings, observers.
std::string GameTail(const Game &g, Clock::time_point now);
// The creation line and, for a resumed game, its events as "(n) MOVE" lines.
Lines CreationLines(const Game &g, Clock::time_point now);
// "(K) MOVE": the line of the K-th event or move in a list.
std::string NumberedLine(size_t k, std::string_view move);
// "(n) MOVE" for every event.
void EventList(const Game &g, Lines &lines);

// Sends the lines to the game's players and observers: within the answer for the one whose
// command made them, as lines followed by the prompt for the others.
void Broadcast(Game &g, const Lines &lines, const Session *actor, std::string &answer);
// Queues lines for a user waiting at the prompt, then the prompt; from is the user whose
// message they are (an offer, a request), none for the lines of a game.
void DeliverLines(Session &s, const Lines &lines, const Session *from = nullptr);
// True when the player s may resume the adjourned game in the side's seat (1 red, 0 black).
bool Resumes(const Game &g, int side, const Session &s);

// Makes the move for the side to move when it is legal and appends its event line.
bool PlayMove(Game &g, uint8_t from, uint8_t to, Clock::time_point now, Lines &lines);
// Takes back count half-moves, one "undo" event each.
void TakeBack(Game &g, int count, Clock::time_point now, Lines &lines);
// Ends the game: the end line to everyone, the result kept, offers closed, players let go.
void EndGame(Server &server, Game &g, GameState state, const std::string &end_line,
             const std::string &result, const Session *actor, std::string &answer,
             Lines before = {});
// Ends the game when its position is checkmate or stalemate or its event list is full, sending
// the lines first; false when play goes on.
bool EndIfOver(Server &server, Game &g, const Session *actor, std::string &answer,
               const Lines &lines);
// Charges the side to move for the time since its turn began.
void ChargeClock(Game &g, Clock::time_point now);

// Ends the games whose side to move has run out of time.
void GameClocks(Server &server, Clock::time_point now);
// Milliseconds until the next clock runs out, -1 when no game is in play.
int GameTimeout(Server &server, Clock::time_point now);
// A connection that ends: its game is adjourned, its observing and its offers end.
void LeaveGames(Server &server, Session &s);

// The game commands (game_commands.cpp); each answers into answer.
void Match(Server &server, Session &s, std::string_view args, std::string &answer);
void Accept(Server &server, Session &s, std::string_view args, std::string &answer);
void Decline(Server &server, Session &s, std::string_view args, std::string &answer);
void Resign(Server &server, Session &s, std::string_view args, std::string &answer);
void Draw(Server &server, Session &s, std::string_view args, std::string &answer);
void Takeback(Server &server, Session &s, std::string_view args, std::string &answer);
void Adjourn(Server &server, Session &s, std::string_view args, std::string &answer);
void Observe(Server &server, Session &s, std::string_view args, std::string &answer);
void Moves(Server &server, Session &s, std::string_view args, std::string &answer);
void Refresh(Server &server, Session &s, std::string_view args, std::string &answer);
void Look(Server &server, Session &s, std::string_view args, std::string &answer);
void ListGames(Server &server, Session &s, std::string_view args, std::string &answer);
// A move command: square text, then the game number (may be left out by a player).
void MoveCommand(Server &server, Session &s, std::string_view move, std::string_view args,
                 std::string &answer);
