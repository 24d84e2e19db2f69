// Interface of the opponent's offers: draw, take-back and match offers read from the server's
// lines and asked in a question box from the main loop.
#pragma once

// A line from the server: an offer to the user is kept to be asked (play.cfg offer_box=1).
void NoteOffer(const char *line);
// Main loop: asks the offers kept; Yes sends the accepting command, No declines a match offer
// (the server has no word for declining a draw or a take-back: it lapses at the next move).
void AskOffers();
// Offers kept and not asked yet (for tests).
int OffersWaiting();
