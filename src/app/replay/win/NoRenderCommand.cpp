// `zelm-replay render` in the Windows build: the video export starts the
// drawing helper and FFmpeg through POSIX pipes, which this build has not.
#include <cstdio>

int RunRenderCommand(int /*argc*/, char** /*argv*/) {
    std::fputs(
        "zelm-replay render: not available in the Windows build (the video export needs the Linux "
        "version of zelm-replay with FFmpeg)\n",
        stderr);
    return 1;
}
