// What every screen shows of the current track: the title bar with its title or file name,
// the " Info " box with its time, the playlist's total time and its place in the list, and
// the summed times of the tracks around it, which the timer shown while playing reads.
#pragma once
#include <cstdint>
#include <string_view>

#include "wav/track_time.h"

// 1: the title bar shows the track's title; 0: its file name.
extern uint8_t showTitles;
// Summed times of the first playlist's tracks before and after the current one.
extern TrackTime timeBefore;
extern TrackTime timeAfter;

// Title bar and info box; recomputes timeBefore and timeAfter.
void ShowTrackInfo();
// The title bar alone: the current track's title, or its file name, by showTitles.
void DrawTitleBar();
void DrawInfoBox(TrackTime time, std::string_view totalTime, int count, int index);
