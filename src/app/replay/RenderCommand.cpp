// zelm-replay render FILE --out OUT: a replay as a video. zelm-replay links no
// SDL, so the pictures and the sound come from the helper zelm-render (the
// game's own SDL drawing and mixing, offscreen); this side checks the command
// line and the replay, feeds the pictures to FFmpeg, muxes the sound in,
// shows the progress, and leaves either the finished OUT or nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "game/PlayServices.h"
#include "core/RunState.h"
#include "platform/Headless.h"
#include "RenderProcess.h"
#include "RenderProgress.h"
#include "game/ReplayRunner.h"
#include "app/start/Places.h"

namespace fs = std::filesystem;

namespace {

// Turns a replay into a WebM, MP4, GIF or a folder of PNG pictures. The command line becomes a
// Request, a headless run of the replay finds where its game ends, and the chosen seconds become a
// range of frames in a Job. Pass then pumps raw pictures from the helper's pipe into FFmpeg's,
// twice for a GIF; WebM and MP4 get their sound in a further FFmpeg run. Finish moves the result
// into place last, and the Job's Scratch removes folders and stops children on whichever path the
// render ends.
enum class Format { Webm, Mp4, Gif, Png };

constexpr int kFramesPerSecond = 40;
// 5 * 40 = 200 frames, counted after the game-over frame.
constexpr long long kShowFrames = 5LL * kFramesPerSecond;  // of the game-over show
constexpr int kMaxSpeed = 100;
constexpr int kMaxScale = 8;
// 1,228,800 bytes. This must agree with what zelm-render writes and with the size and pixel format
// in PictureInput, or the stream is cut in the wrong places.
constexpr size_t kPictureBytes = size_t{640} * 480 * 4;

struct Request {
    std::string file, out;
    Format format = Format::Webm;
    double from = 0.0, to = -1.0;  // seconds; to < 0: the end
    int speed = 1, scale = 1;
};

int Refuse(const std::string& why) {
    std::fprintf(stderr, "zelm-replay render: %s\n", why.c_str());
    return 1;
}

bool ParseSeconds(const char* text, double* seconds) {
    // strtod alone would also take leading blanks, a sign, "inf" and "nan"; a first character that
    // is a digit or a point shuts these out.
    if (!*text || !(std::isdigit(static_cast<unsigned char>(*text)) || *text == '.')) return false;
    char* end = nullptr;
    *seconds = std::strtod(text, &end);
    // The bound of 1e7 seconds keeps the later product with 40 at 4e8 frames at most, far inside a
    // long long.
    return *end == '\0' && std::isfinite(*seconds) && *seconds >= 0.0 && *seconds < 1e7;
}

bool ParseWhole(const char* text, int low, int high, int* value) {
    if (!*text) return false;
    for (const char* c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    // At most six digits, so atoi cannot overflow. Leading zeros count too: "0000001" is refused.
    if (std::strlen(text) > 6) return false;
    *value = std::atoi(text);
    return *value >= low && *value <= high;
}

bool FormatOf(const std::string& out, Format* format) {
    // Tested before the extension, so "clip.gif/" is a folder of PNG pictures and not a GIF.
    if (!out.empty() && out.back() == '/') {
        *format = Format::Png;
        return true;
    }
    std::string ext = fs::path(out).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".webm")
        *format = Format::Webm;
    else if (ext == ".mp4")
        *format = Format::Mp4;
    else if (ext == ".gif")
        *format = Format::Gif;
    else
        return false;
    return true;
}

// 0 and the request, or the exit status of a refused command line.
int ParseRequest(int argc, char** argv, Request* r) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool known =
            word == "--out" || word == "--from" || word == "--to" || word == "--speed" || word == "--scale";
        // Checked once here for the options that take a value, so each ++i below stays inside
        // argv.
        if (known && i + 1 >= argc) return Refuse(word + " needs a value");
        if (word == "--out") {
            r->out = argv[++i];
        } else if (word == "--from" || word == "--to") {
            double seconds = 0.0;
            if (!ParseSeconds(argv[++i], &seconds))
                return Refuse(word + " takes seconds (such as 12 or 12.5), not \"" + argv[i] + "\"");
            (word == "--from" ? r->from : r->to) = seconds;
        } else if (word == "--speed") {
            if (!ParseWhole(argv[++i], 1, kMaxSpeed, &r->speed))
                return Refuse("--speed takes a whole number from 1 to " + std::to_string(kMaxSpeed) + ", not \"" +
                              argv[i] + "\"");
        } else if (word == "--scale") {
            if (!ParseWhole(argv[++i], 1, kMaxScale, &r->scale))
                return Refuse("--scale takes a whole number from 1 to " + std::to_string(kMaxScale) + ", not \"" +
                              argv[i] + "\"");
        } else if (word[0] == '-' && word.size() > 1) {
            // A lone "-" is not an option; it falls through and is taken as the replay's name.
            return Refuse("unknown option " + word + " (see zelm-replay render --help)");
        } else if (r->file.empty()) {
            r->file = word;
        } else {
            return Refuse("one replay at a time (\"" + word + "\" is a second)");
        }
    }
    if (r->file.empty() || r->out.empty()) return Refuse("usage: zelm-replay render FILE --out OUT (see --help)");
    if (!FormatOf(r->out, &r->format))
        return Refuse("cannot tell the format of \"" + r->out +
                      "\": OUT must end in .webm, .mp4 or .gif, or in / for PNG pictures");
    // A negative r->to can only be the default, since ParseSeconds refuses negative values; it
    // means that --to was not given.
    if (r->to >= 0 && r->to <= r->from) return Refuse("--to must come after --from");
    return 0;
}

std::string Seconds(long long frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / kFramesPerSecond);
    return text;
}

// The helper beside this program (the build's game folder, a portable copy),
// else in the libexec folder of the installation this program is in, else in
// the one it was built for.
std::string FindHelper() {
    const fs::path self = ProgramDir();
    for (const fs::path& candidate : {self / "zelm-render", self / ".." / "libexec" / "zelm" / "zelm-render",
                                      fs::path(ZELM_LIBEXEC_DIR) / "zelm-render"}) {
        // The first candidate that may be executed wins; normalizing takes the ".." out of the
        // path that messages show.
        if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
    }
    return "";
}

// std::getenv returns char*; this gives FindPlaces a function with a const char* result.
const char* GetEnv(const char* name) { return std::getenv(name); }

// A file name for FFmpeg that it takes as it is (no protocol, no pattern).
std::string FileArg(const fs::path& path) { return "file:" + fs::absolute(path).string(); }

// The image2 muxer reads % in the whole path as a pattern.
std::string PatternArg(const fs::path& folder) {
    std::string escaped;
    for (char c : fs::absolute(folder).string()) {
        // "/a%b" becomes "/a%%b", which the muxer reads as a plain percent sign. Only the folder
        // is escaped; the %06d added below has to stay a pattern.
        if (c == '%') escaped += '%';
        escaped += c;
    }
    return escaped + "/frame_%06d.png";
}

// atempo takes factors up to 2 without dropping sound: 8 is 2 * 2 * 2.
std::string TempoFilter(int speed) {
    std::string chain;
    double left = speed;
    // Speed 5 gives atempo=2,atempo=2,atempo=1.25, and speed 1 gives an empty chain. The small
    // margin keeps a rounding remainder from adding one more step.
    while (left > 1.0 + 1e-9) {
        const double step = std::min(left, 2.0);
        char part[32];
        std::snprintf(part, sizeof part, "%satempo=%.6g", chain.empty() ? "" : ",", step);
        chain += part;
        left /= step;
    }
    return chain;
}

std::string LastLine(const fs::path& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    // Empty when the log cannot be opened or holds nothing; FfmpegFailed then leaves the detail
    // out.
    return last;
}

// Everything a render makes before it is done: removed unless kept.
struct Scratch {
    fs::path dir;      // private: the sound, the plain video, FFmpeg's messages
    fs::path partial;  // in the target folder: OUT until it is finished
    // Programs started and not yet waited for. A pid must leave this list once it has been reaped,
    // because the system may give the number to another process.
    std::vector<pid_t> children;
    ~Scratch() {
        // The children are stopped and waited for before the folders go, so none of them is still
        // writing into what is being removed.
        for (pid_t pid : children) {
            kill(pid, SIGTERM);
            WaitProgram(pid);
        }
        // The overloads with an error code do not throw for a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
        if (!partial.empty()) fs::remove_all(partial, ignored);
    }
};

bool MakeScratch(const Request& r, Scratch* s, std::string* why) {
    std::string pattern = (fs::temp_directory_path() / "zelm-render-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *why = "cannot make a temporary folder: " + std::string(std::strerror(errno));
        return false;
    }
    // Stored at once, so the folder is removed even if the steps below fail.
    s->dir = pattern;
    fs::path out = r.out;
    if (r.format == Format::Png) out = fs::path(r.out).parent_path();  // the trailing slash goes
    // The partial result lies in the same folder as OUT, so the final rename stays within one file
    // system. "video.webm" gives "./.video.webm.partial-" and six random characters.
    fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    std::string partial = (folder / ("." + out.filename().string() + ".partial-XXXXXX")).string();
    // Made private; the finished OUT gets the permissions of any new file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back straight away.
    umask(mask);
    const bool made = r.format == Format::Png ? mkdtemp(partial.data()) != nullptr : [&] {
        const int fd = mkstemp(partial.data());
        if (fd >= 0) close(fd);
        return fd >= 0;
    }();
    // mkstemp and mkdtemp grant access to the owner alone. With a mask of 022 a file becomes 0644
    // and a folder 0755.
    if (made) chmod(partial.c_str(), (r.format == Format::Png ? 0777 : 0666) & ~mask);
    if (!made) {
        *why = "cannot write in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    s->partial = partial;
    return true;
}

std::string ScaleFilter(int scale) {
    // Nearest-neighbour scaling keeps pixel edges sharp: scale 2 makes 1280 x 960. Scale 1 returns
    // an empty string, which callers take as no filter.
    return scale > 1 ? "scale=iw*" + std::to_string(scale) + ":ih*" + std::to_string(scale) + ":flags=neighbor" : "";
}

// FFmpeg taking the helper's pictures on its standard input.
std::vector<std::string> PictureInput() {
    // The rate stays 40 at any speed: the helper sends every Nth frame, so N times the game time
    // passes in each second of video.
    return {
        "ffmpeg",   "-nostdin", "-hide_banner", "-loglevel", "error",   "-y",         "-f",
        "rawvideo", "-pix_fmt", "bgra",         "-s",        "640x480", "-framerate", std::to_string(kFramesPerSecond),
        "-i",       "pipe:0"};
}

// The GIF's first pass: one palette made from every picture.
std::vector<std::string> PaletteArgs(const Scratch& s) {
    std::vector<std::string> a = PictureInput();
    a.insert(a.end(),
             {"-vf", "palettegen=stats_mode=full", "-update", "1", "-f", "image2", FileArg(s.dir / "palette.png")});
    return a;
}

std::vector<std::string> VideoArgs(const Request& r, long long from, const Scratch& s) {
    // WebM and MP4 go into the scratch folder as video without sound, for MuxArgs to pick up; GIF
    // and PNG are written straight to the partial result.
    std::vector<std::string> a = PictureInput();
    const std::string scale = ScaleFilter(r.scale);
    auto filter = [&](const std::string& f) {
        if (!f.empty()) a.insert(a.end(), {"-vf", f});
    };
    switch (r.format) {
        case Format::Webm:
            filter(scale);
            // Realtime settings: several times faster than real time on two cores.
            a.insert(
                a.end(),
                {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",    "-row-mt",
                 "1",    "-threads",   "2",         "-b:v",     "0",         "-crf", "28",
                 "-g",   "160",        "-pix_fmt",  "yuv420p",  "-f",        "webm", FileArg(s.dir / "video.webm")});
            break;
        case Format::Mp4:
            filter(scale);
            a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-g", "160", "-pix_fmt",
                               "yuv420p", "-f", "mp4", FileArg(s.dir / "video.mp4")});
            break;
        case Format::Gif:
            // The first pass's palette, with an ordered dither (it keeps still parts still, so
            // only the changed rectangle of each picture is stored).
            a.insert(a.end(), {"-i", FileArg(s.dir / "palette.png"), "-lavfi",
                               "[0:v]" + (scale.empty() ? "null" : scale) +
                                   "[v];[v][1:v]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle",
                               "-f", "gif", FileArg(s.partial)});
            break;
        // From frame 100 at speed 4 the timestamps are 100, 104, 108, and -frame_pts names the
        // files after them, starting with frame_000100.png. Passthrough keeps FFmpeg from filling
        // the gaps with repeated pictures.
        case Format::Png: {
            // Each picture numbered by its frame, also with --from and --speed.
            std::string f = "setpts=" + std::to_string(from) + "+" + std::to_string(r.speed) + "*N";
            if (!scale.empty()) f += "," + scale;
            filter(f);
            a.insert(a.end(), {"-fps_mode", "passthrough", "-frame_pts", "1", "-f", "image2", PatternArg(s.partial)});
            break;
        }
    }
    return a;
}

std::vector<std::string> MuxArgs(const Request& r, const Scratch& s) {
    const bool webm = r.format == Format::Webm;
    // The sound file has no header, so its format is spelled out here and must match what
    // zelm-render writes: 48000 Hz stereo float. The pictures are copied as already encoded.
    std::vector<std::string> a = {
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel",
        "error",  "-y",       "-i",           FileArg(s.dir / (webm ? "video.webm" : "video.mp4")),
        "-f",     "f32le",    "-ar",          "48000",
        "-ac",    "2",        "-i",           FileArg(s.dir / "sound.f32"),
        "-map",   "0:v",      "-map",         "1:a",
        "-c:v",   "copy"};
    // The sound covers every frame of the stretch while the pictures cover one in N. At speed 4,
    // 400 frames give 10 s of sound but 100 pictures, 2.5 s; the tempo filter brings the sound
    // down to 2.5 s as well.
    if (r.speed > 1) a.insert(a.end(), {"-af", TempoFilter(r.speed)});
    if (webm)
        a.insert(a.end(), {"-c:a", "libopus", "-b:a", "128k", "-f", "webm"});
    else
        a.insert(a.end(), {"-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart", "-f", "mp4"});
    a.push_back(FileArg(s.partial));
    return a;
}

int FfmpegFailed(int status, const fs::path& log) {
    std::string last = LastLine(log);
    return Refuse("ffmpeg failed with exit status " + std::to_string(status) + (last.empty() ? "" : ": " + last));
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        // An interrupted write is tried again unless a stop signal came; then the loop ends so
        // that the render can clean up.
        if (n < 0 && errno == EINTR && !StopSignal()) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The finished OUT in place: a file renamed over it; PNG pictures moved into
// the folder (made by the rename when it is not there or empty).
bool Finish(const Request& r, Scratch* s, std::string* why) {
    std::error_code error;
    const fs::path target = r.format == Format::Png ? fs::path(r.out).parent_path() : fs::path(r.out);
    fs::rename(s->partial, target, error);
    // A folder cannot be renamed over one that has files in it. The pictures are then moved one by
    // one, replacing those of the same name and leaving other files alone; after the first error
    // no more are moved.
    if (error && r.format == Format::Png && fs::is_directory(target)) {
        error.clear();
        for (const fs::directory_entry& e : fs::directory_iterator(s->partial))
            if (!error) fs::rename(e.path(), target / e.path().filename(), error);
    }
    if (error) {
        *why = "cannot put the result at " + target.string() + ": " + error.message();
        return false;
    }
    // Cleared when the rename took it away, so ~Scratch has nothing to remove there. After a move
    // picture by picture the emptied folder still exists, and its path is kept for removal.
    if (r.format != Format::Png || !fs::exists(s->partial)) s->partial.clear();
    return true;
}

// What a render shares between its passes.
struct Job {
    Job(const Request& request, std::string ffmpeg, std::string helper, fs::path dataDir, long long from, long long to)
        : request(request),
          ffmpeg(std::move(ffmpeg)),
          helper(std::move(helper)),
          dataDir(std::move(dataDir)),
          from(from),
          to(to) {}
    // A reference, so the Request must outlive the Job.
    const Request& request;
    std::string ffmpeg, helper;
    fs::path dataDir;
    long long from = 0, to = 0, pictures = 0;
    Scratch scratch;
    fs::path log;
    int logFd = -1;
};

// One run of the helper into one FFmpeg: 0, or the exit status to end with.
int Pass(Job& job, const std::vector<std::string>& encoderArgs, Progress& progress, long long* sent) {
    const Request& r = job.request;
    Scratch& s = job.scratch;
    int pictures[2], feed[2];
    // O_CLOEXEC keeps stray pipe ends out of the two programs. If one of them held a copy of
    // feed[1], FFmpeg would not see the end of its input.
    if (pipe2(pictures, O_CLOEXEC) != 0 || pipe2(feed, O_CLOEXEC) != 0)
        return Refuse("cannot set up the video's pipes: " + std::string(std::strerror(errno)));
    // One MiB, close to a whole picture, means fewer switches between the programs. The result is
    // not checked, since a smaller pipe works too.
    fcntl(pictures[0], F_SETPIPE_SZ, 1 << 20);
    fcntl(feed[1], F_SETPIPE_SZ, 1 << 20);
    const std::vector<std::string> helperArgs = {"zelm-render",
                                                 "--data-dir",
                                                 job.dataDir.string(),
                                                 "--work",
                                                 s.dir.string(),
                                                 "--from",
                                                 std::to_string(job.from),
                                                 "--to",
                                                 std::to_string(job.to),
                                                 "--every",
                                                 std::to_string(r.speed),
                                                 "--sound",
                                                 (s.dir / "sound.f32").string(),
                                                 fs::absolute(r.file).string()};
    const pid_t drawing = StartProgram(job.helper, helperArgs, -1, pictures[1], STDERR_FILENO);
    // Listed as soon as it runs, so an early return still stops it.
    if (drawing >= 0) s.children.push_back(drawing);
    const pid_t encoder = StartProgram(job.ffmpeg, encoderArgs, feed[0], -1, job.logFd);
    if (encoder >= 0) s.children.push_back(encoder);
    // These ends now belong to the children. With our copy of pictures[1] open, the read below
    // would not see the end when the helper exits.
    close(pictures[1]);
    close(feed[0]);
    if (drawing < 0 || encoder < 0) {
        close(pictures[0]);
        close(feed[1]);
        return Refuse("cannot start " + (drawing < 0 ? job.helper : job.ffmpeg));
    }

    std::vector<char> picture(kPictureBytes);
    size_t have = 0;
    long long passed = 0;
    bool fed = true;
    while (!StopSignal()) {
        const ssize_t n = read(pictures[0], picture.data() + have, kPictureBytes - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        // A read may bring any part of a picture; FFmpeg is fed once the buffer is full. A cut-off
        // last picture is dropped.
        if (have < kPictureBytes) continue;
        have = 0;
        if (!(fed = WriteAll(feed[1], picture.data(), kPictureBytes))) break;
        ++passed;
        // sent runs on over both passes of a GIF, while passed counts this one alone.
        progress.Show(++*sent);
    }
    close(pictures[0]);
    // Closing the feed is what tells FFmpeg that the pictures are over. It has to come before the
    // wait for the encoder, which would otherwise not return.
    close(feed[1]);
    // The shell's convention, such as 130 for SIGINT (2). The children are still listed, so
    // ~Scratch ends them.
    if (StopSignal()) return 128 + StopSignal();
    // FFmpeg took no more pictures, so the helper's remaining work is of no use.
    if (!fed) kill(drawing, SIGTERM);
    const int drawn = WaitProgram(drawing);
    const int encoded = WaitProgram(encoder);
    s.children.clear();
    // The encoder is judged first: when it fails, the helper is usually stopped as a result, and
    // its status would hide the cause.
    if (encoded != 0) {
        progress.End();
        return FfmpegFailed(encoded, job.log);
    }
    if (drawn != 0) return drawn == 2 ? 2 : 1;  // zelm-render said why
    // Both programs can report success and the count still be short; such a video is not passed
    // on.
    if (passed != job.pictures)
        return Refuse("the video got " + std::to_string(passed) + " pictures, not " + std::to_string(job.pictures));
    return 0;
}

int Render(Job& job) {
    const Request& r = job.request;
    Scratch& s = job.scratch;
    // Set up before anything is made on disk, so that a stop signal is noticed by the loops and
    // the cleanup still runs.
    CatchStopSignals();
    std::string why;
    if (!MakeScratch(r, &s, &why)) return Refuse(why);
    job.log = s.dir / "ffmpeg.log";
    job.logFd = open(job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (job.logFd < 0) return Refuse("cannot write in " + s.dir.string());
    // Rounded up, to match the helper's choice of frames: 10 frames at speed 4 give (10 + 3) / 4 =
    // 3 pictures, frames 0, 4 and 8.
    job.pictures = (job.to - job.from + r.speed - 1) / r.speed;

    const bool gif = r.format == Format::Gif;
    Progress progress(job.pictures * (gif ? 2 : 1));
    long long sent = 0;
    // The palette needs all the pictures before the first can be encoded, so the helper plays the
    // replay twice instead of the raw pictures being stored.
    if (gif)
        if (int failed = Pass(job, PaletteArgs(s), progress, &sent)) return failed;
    if (int failed = Pass(job, VideoArgs(r, job.from, s), progress, &sent)) return failed;
    progress.End();

    if (r.format == Format::Webm || r.format == Format::Mp4) {
        const pid_t mux = StartProgram(job.ffmpeg, MuxArgs(r, s), -1, -1, job.logFd);
        if (mux < 0) return Refuse("cannot start " + job.ffmpeg);
        s.children.push_back(mux);
        const int muxed = WaitProgram(mux);
        s.children.clear();
        // Asked before FFmpeg's status, because the signal may be what made FFmpeg fail.
        if (StopSignal()) return 128 + StopSignal();
        if (muxed != 0) return FfmpegFailed(muxed, job.log);
    }
    close(job.logFd);
    if (!Finish(r, &s, &why)) return Refuse(why);
    return 0;
}

}  // namespace

int RunRenderCommand(int argc, char** argv) {
    Request r;
    if (int refused = ParseRequest(argc, argv, &r)) return refused;
    const std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        std::fprintf(stderr, "zelm-replay: render needs FFmpeg (ffmpeg not found on PATH)\n");
        return 1;
    }
    const std::string helper = FindHelper();
    if (helper.empty()) return Refuse("its drawing program zelm-render is missing (installed beside zelm-replay?)");
    const Places places = FindPlaces(ProgramDir(), "", GetEnv);
    if (places.dataDir.empty()) return Refuse("the game's data was not found (set ZELM_DATA_DIR)");

    // The replay is played once without drawing, to learn whether it is one and at which frame its
    // game ends; the length of the video follows from that.
    HeadlessPlatform headless;
    RunState state(headless.GetPlatform());
    StartHeadlessServices(state);
    const ReplayRun run = RunReplay(state, r.file.c_str());
    StopHeadlessServices(state);
    if (!run.isReplay) {
        std::fprintf(stderr, "zelm-replay render: %s: not a replay: %s\n", r.file.c_str(), run.reason.c_str());
        return 2;
    }
    if (run.gameOverFrame < 0) return Refuse(r.file + ": the game in it never ends");

    // Frames count from 0, hence the + 1: a game over at frame 1999 gives 2000 + 200 = 2200
    // frames, or 55 s.
    const long long total = run.gameOverFrame + 1 + kShowFrames;
    const long long from = std::llround(r.from * kFramesPerSecond);
    // A --to past the end is cut to the end without a message.
    const long long to = r.to < 0 ? total : std::min(total, std::llround(r.to * kFramesPerSecond));
    if (from >= total) return Refuse("--from is past the end: the video lasts " + Seconds(total));
    // Rounding can empty a range that ParseRequest accepted: --from 1 --to 1.01 gives frames 40
    // and 40.
    if (to <= from) return Refuse("--from and --to leave no frame");
    Job job(r, ffmpeg, helper, places.dataDir, from, to);
    return Render(job);
}
