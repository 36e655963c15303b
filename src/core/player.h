// Playing from the main view (Enter, PLAY, /pg): the current track and then the next ones
// of the first playlist, wrapping to the first, until the user stops. The panel's memory
// (its page, the meters' levels, the slow warning) lives here for the whole run; each
// track's playback gets its own engine and panel.
#pragma once

void PlayFromMainView();
// Enter in the list editor: the current track once, with the control panel.
void PlayForListEditor();
