// Playing with the control panel, through the program's engine and the panel's memory that
// the program's audio owner holds. Each track's playback gets a Playback of its own, with
// its panel.
#pragma once

class ProgramAudio;

// Playing from the main view (Enter, PLAY, /pg): the current track and then the next ones
// of the first playlist, wrapping to the first, until the user stops. True when the stop
// was the desktop's Quit, which leaves the program once playback has stopped.
bool PlayFromMainView(ProgramAudio& audio);
// Enter in the list editor, which has just made the track current: that track once.
void PlayForListEditor(ProgramAudio& audio);
