// What every screen shows of the current track: the title bar with its title or file name,
// the " Info " box with its time, the playlist's total time and its place in the list, and
// the summed times of the tracks around it, which the timer shown while playing reads.
#pragma once
#include <cstdint>
#include <string_view>

#include "wav/track_time.h"

// 1: the title bar shows the track's title; 0: its file name.
extern uint8_t ShowTitles;
// Summed times of the first playlist's tracks before and after the current one.
extern TrackTime TimeBefore;
extern TrackTime TimeAfter;

// Title bar and info box; recomputes TimeBefore and TimeAfter.
void ShowTrackInfo();
// The title bar alone: the current track's title, or its file name, by ShowTitles.
void DrawTitleBar();
void DrawInfoBox(TrackTime time, std::string_view totalTime, int count, int index);
