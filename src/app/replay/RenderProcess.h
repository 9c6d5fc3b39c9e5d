// Child programs of `zelm-replay render` (the drawing helper, FFmpeg): found
// by path, started with an argument vector (never through a shell, so any
// character in a file name is safe), and waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The first executable `name` in a folder of $PATH, or "" when none.
std::string FindOnPath(const char* name);

// Starts program (a path, never looked up) with argv; its standard input,
// output and error are the given descriptors, -1 for /dev/null. Signals the
// parent ignores or catches are back at their defaults in the child.
// -1 when it cannot be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& argv, int in, int out, int err);

// The child's exit status, or 128 + the signal that ended it.
int WaitProgram(pid_t pid);

// SIGINT, SIGTERM and SIGHUP set a flag (and interrupt a blocked read or
// write) instead of ending the program, so it can clean up; SIGPIPE is
// ignored (a write to a child that ended fails instead).
void CatchStopSignals();
int StopSignal();  // the signal that came, 0 if none
