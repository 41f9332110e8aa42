/*
 * Gives the shared state its starting values: game 1, the full letter range and an open tap gate.
 */
#include "shell/_Helper.h"

#include "shell/HijaiyahTables.h"

int _Helper::learn_play = 1;
int _Helper::random_min = 1;
int _Helper::random_max = tables::kLetterCount;
bool _Helper::ISSEKALI = true;
int _Helper::KLIKBUTTON = 0;

std::string _Helper::ToString(int value) { return std::to_string(value); }
