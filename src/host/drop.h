// Files dropped on the window: each drop (the files let go together) waits whole until
// the program takes it. Drops come from the window and from an input script's `drop`.
#pragma once
#include <string>
#include <vector>

// A drop of these files (full names as the host gives them), after those already waiting.
void AddDrop(std::vector<std::string> files);
bool DropWaiting();
// The oldest drop waiting, its files in the order they were dropped; empty when none.
std::vector<std::string> TakeDrop();
// Forgets every drop waiting (what came while the program could not take files).
void DiscardDrops();
