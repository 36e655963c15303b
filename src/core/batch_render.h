// Rendering from the command line: one WAV file, or every track of a playlist, through the
// effects engine into new WAV files, with no window, card or sound device. The tracks of a
// list are rendered in parallel, one worker thread (with an engine of its own) per core.
#pragma once
#include <string>
#include <vector>

// Runs the whole render and returns the exit status: 0 when every track rendered, 1 when
// any failed (each failure named on stderr), 2 after a usage error.
int RunBatchRender(const std::string& target, const std::vector<std::string>& args);
