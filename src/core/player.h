// Playing from the main view (Enter, PLAY, /pg): the current track and then the next ones
// of the first playlist, wrapping to the first, until the user stops. The panel's memory
// (its page, the meters' levels, the slow warning) lives here for the whole run; each
// track's playback gets its own panel over the program's engine.
#pragma once

void PlayFromMainView();
// The list editor's Enter: the current track, just opened, played once from its start;
// what the panel does meanwhile (a track switch) stays.
void PlayCurrentTrackOnce();
