/*
 * Launches a program on an X display with a Qt plugin that reports its frames, drives it with
 * xdotool as a person would, and returns named timing and memory figures. The plugin writes text
 * lines into a socket; a reader thread parses them into a ProbeLog under its mutex, while the
 * calling thread clicks, scrolls and waits on the same log through Session. A figure is normally
 * the difference between an input or launch time and the end of a later frame, so both sides have
 * to share the monotonic clock. The program must be gone before the reader is joined, because the
 * reader stops at end of stream.
 */
#include "window_run.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace WindowRun {

namespace {

namespace fs = std::filesystem;

// Monotonic nanoseconds, untouched by changes of the wall clock. These values are compared
// directly with the times the probe sends.
long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double ms(long long ns) { return double(ns) / 1e6; }

// A place on the screen, in the coordinates handed to xdotool's mousemove. The default one is
// empty and stands for "not there"; callers test for that before they click.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    // Whole-number centre: x = 10 and w = 5 give 12.
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

struct Frame {
    // Nanoseconds on the clock of nowNs(); both are subtracted from launch and input times without
    // conversion.
    long long start, end;
    int width, height, paintings;
    std::string route;
    long long cpu; // the window's thread's CPU time in it
};

struct Input {
    std::string kind;
    // Milliseconds, of which inputTime() uses the low 32 bits; arrival below is in nanoseconds.
    unsigned long long serverMs;
    long long arrival;
};

// What the probe told, as it tells it.
struct ProbeLog {
    // Guards the fields the reader thread fills. copyPath is outside it: it has to be set before
    // that thread starts.
    std::mutex mutex;
    std::condition_variable told;
    // Appended to and never trimmed, in the order told. The backward scans in Session rely on the
    // starts not going down, and indexes into inputs stay valid for the same reason.
    std::vector<Frame> frames;
    std::vector<Input> inputs;
    std::map<std::string, Rect> places;
    std::map<std::string, std::pair<long long, long long>> milestones; // time, thread CPU
    std::string route;
    // The last scroll range told; run() works out from it how deep the list was scrolled.
    int rangeMin = 0, rangeMax = 0, rangeValue = 0, pageStep = 0;
    // Set once the stream has ended. Waits give up on it instead of sitting out their time-outs
    // when the program dies.
    bool closed = false;

    std::string copyPath; // where every line told is kept as well (none: nowhere)

    void read(int fd)
    {
        std::ofstream copy;
        if (!copyPath.empty())
            copy.open(copyPath);
        FILE *in = ::fdopen(fd, "r");
        if (!in)
            return;
        char *line = nullptr;
        std::size_t size = 0;
        while (::getline(&line, &size, in) > 0) {
            if (copy.is_open())
                copy << line;
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            // Taken after the blocking getline, so that waiters can use the log while no line is
            // coming.
            std::lock_guard lock(mutex);
            if (kind == "F") {
                // Zeroed first, so fields absent from a short line read as 0 rather than as
                // garbage.
                Frame f{};
                s >> f.start >> f.end >> f.width >> f.height >> f.paintings >> f.route >> f.cpu;
                frames.push_back(f);
            } else if (kind == "I") {
                Input i{};
                s >> i.kind >> i.serverMs >> i.arrival;
                inputs.push_back(i);
            } else if (kind == "S") {
                s >> route;
            } else if (kind == "G") {
                std::string name;
                Rect r;
                s >> name >> r.x >> r.y >> r.w >> r.h;
                // A later line for the same name replaces the place, so the map holds where things
                // are now.
                places[name] = r;
            } else if (kind == "M") {
                std::string name;
                long long at = 0, cpu = 0;
                s >> name >> at >> cpu;
                milestones[name] = {at, cpu};
            } else if (kind == "R") {
                s >> rangeMin >> rangeMax >> rangeValue >> pageStep;
            }
            // Wakes the waiters after each line; they test their own conditions again, whatever
            // the line was.
            told.notify_all();
        }
        std::free(line);
        std::fclose(in);
        std::lock_guard lock(mutex);
        closed = true;
        told.notify_all();
    }
};

// A frame that painted more than a text cursor's blink.
bool significant(const Frame &f) { return f.width > 6 && f.height > 0; }

// When the input happened: the X server's time of it (milliseconds on the same clock),
// or, where that is not on this clock, when the window received it.
long long inputTime(const Input &i)
{
    // Both times are cut to 32 bits because X server time is a 32-bit millisecond counter that
    // wraps. The subtraction is cut as well, so it holds across a wrap: arrival 3 and server
    // 0xfffffffe give 5 ms behind.
    const unsigned long long arrivalMs = static_cast<unsigned long long>(i.arrival / 1000000) & 0xffffffffULL;
    const unsigned long long behind = (arrivalMs - (i.serverMs & 0xffffffffULL)) & 0xffffffffULL;
    // With arrival at 10000250 ms and server time 10000238, behind is 12 and the result is 12 ms
    // before arrival. A server time ahead of the arrival wraps to a huge number and falls through
    // to the arrival itself.
    if (behind < 5000)
        return i.arrival - static_cast<long long>(behind) * 1000000LL;
    return i.arrival;
}

// Runs a command on the X server `display`, its output dropped; whether it ran and ended well.
bool runTool(const std::string &display, const std::vector<std::string> &args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        // execvp wants a null-terminated array of plain pointers; they point into args, which
        // lives until the exec.
        std::vector<char *> argv;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A command that cannot be executed leaves the child with 127, so a missing tool is reported
    // as false like any other failure.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> xdotool(std::initializer_list<std::string> args)
{
    std::vector<std::string> v{"xdotool"};
    v.insert(v.end(), args.begin(), args.end());
    return v;
}

std::string str(int i) { return std::to_string(i); }

// The hands and eyes of a run: it sends input through xdotool and waits on the log for what the
// window did with it. Its methods take the log's mutex themselves, so they must not be called with
// it held.
class Session {
public:
    Session(const Options &o, ProbeLog &log) : o_(o), log_(log) {}

    // Waits until `ready` holds (under the log's lock) or `timeoutMs` passes.
    bool waitUntil(const std::function<bool()> &ready, int timeoutMs)
    {
        // `ready` is called with the mutex held, so it must read the log directly; calling place()
        // or route() from it would deadlock. It is asked once more after the wait, because the
        // wait also ends when the stream closes, which is not success.
        std::unique_lock lock(log_.mutex);
        return log_.told.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ready() || log_.closed; }) &&
               ready();
    }

    // The end of the last frame begun from `fromNs` on, once the window has painted and then
    // been quiet for the quiet time (none within the time-out: -1).
    long long settle(long long fromNs, int timeoutMs = 20000)
    {
        // A screen that never stops painting ends here with -1, as does one that never starts.
        const long long deadline = nowNs() + timeoutMs * 1000000LL;
        std::unique_lock lock(log_.mutex);
        for (;;) {
            long long last = -1;
            // Newest first, stopping at the first frame begun before fromNs: older ones belong to
            // what happened earlier.
            for (auto it = log_.frames.rbegin(); it != log_.frames.rend() && it->start >= fromNs; ++it)
                if (significant(*it)) {
                    last = it->end;
                    break;
                }
            // The screen has to change first: a slow one paints nothing for a while.
            const long long now = nowNs();
            // Tested before the time-out and the closed stream, so a screen that has already
            // settled still counts.
            if (last >= 0 && now - last >= o_.quietMs * 1000000LL)
                return last;
            if (now > deadline || log_.closed)
                return -1;
            // With no frame yet there is no moment to aim for, so it looks again every 50 ms or
            // sooner, which also keeps the deadline checked.
            if (last < 0)
                log_.told.wait_for(lock, std::chrono::milliseconds(50));
            else
                log_.told.wait_for(lock, std::chrono::nanoseconds(last + o_.quietMs * 1000000LL - now));
        }
    }

    // Waits until the window has painted nothing for the quiet time (or `timeoutMs` passed).
    void waitQuiet(int timeoutMs)
    {
        const long long from = nowNs();
        const long long deadline = from + timeoutMs * 1000000LL;
        std::unique_lock lock(log_.mutex);
        for (;;) {
            // Starts from the call itself, so unlike settle() no new frame is needed: a still
            // screen returns after one quiet time. Frames that ended before the call do not
            // shorten it.
            long long last = from;
            for (auto it = log_.frames.rbegin(); it != log_.frames.rend(); ++it)
                if (significant(*it)) {
                    last = std::max(last, it->end);
                    break;
                }
            const long long now = nowNs();
            if (now - last >= o_.quietMs * 1000000LL || now > deadline || log_.closed)
                return;
            log_.told.wait_for(lock, std::chrono::nanoseconds(last + o_.quietMs * 1000000LL - now));
        }
    }

    Rect place(const std::string &name)
    {
        std::lock_guard lock(log_.mutex);
        auto it = log_.places.find(name);
        return it == log_.places.end() ? Rect{} : it->second;
    }

    std::string route()
    {
        std::lock_guard lock(log_.mutex);
        return log_.route;
    }

    // Taken before an action, this marks where that action's inputs will begin in the log.
    std::size_t inputCount()
    {
        std::lock_guard lock(log_.mutex);
        return log_.inputs.size();
    }

    // The first input of `kind` from the `from`th on.
    bool inputAfter(std::size_t from, const std::string &kind, Input &out, int timeoutMs)
    {
        bool found = false;
        waitUntil([&] {
            for (std::size_t i = from; i < log_.inputs.size(); ++i)
                if (log_.inputs[i].kind == kind) {
                    out = log_.inputs[i];
                    found = true;
                    return true;
                }
            return false;
        }, timeoutMs);
        return found;
    }

    // The tool's result is dropped; a click or wheel that did not work shows as an input or frame
    // that never comes.
    void tool(const std::vector<std::string> &args) { runTool(o_.display, args); }

    // The last frames, for a failure's message.
    std::string recentFrames()
    {
        std::lock_guard lock(log_.mutex);
        std::string out = "last frames:";
        // At most six: with ten frames it starts at index 4. Times in the message count from the
        // start of the first frame of the run.
        const std::size_t from = log_.frames.size() > 6 ? log_.frames.size() - 6 : 0;
        for (std::size_t i = from; i < log_.frames.size(); ++i) {
            const Frame &f = log_.frames[i];
            out += " " + f.route + " " + std::to_string(f.width) + "x" + std::to_string(f.height) + " at " +
                   std::to_string((f.end - log_.frames.front().start) / 1000000) + " ms;";
        }
        return out;
    }

    // A click as a person makes it; the time from its release to the screen settled.
    double click(const Rect &r, std::string &error)
    {
        // Counted before the tool runs, since the release may be logged before xdotool returns.
        const std::size_t before = inputCount();
        tool(xdotool({"mousemove", str(r.cx()), str(r.cy()), "sleep", "0.15", "click", "1"}));
        Input release;
        if (!inputAfter(before, "release", release, 5000)) {
            error = "the window did not receive the click";
            return -1;
        }
        // Frames are looked for from the arrival, but the time is counted from the server's time
        // of the release. A release that waited 12 ms in the queue and a last frame ending 80 ms
        // after arrival make 92 ms.
        const long long end = settle(release.arrival);
        if (end < 0) {
            error = "the screen did not settle after a click (" + recentFrames() + ")";
            return -1;
        }
        return ms(end - inputTime(release));
    }

    // Frames the wheel made: for each click of the wheel, the time from the click to the
    // end of the first frame begun after the window took it.
    std::vector<double> wheel(const Rect &over, int clicks, std::string &error, std::vector<double> *cpu = nullptr)
    {
        std::vector<double> out;
        const std::size_t before = inputCount();
        tool(xdotool({"mousemove", str(over.cx()), str(over.cy()), "sleep", "0.2"}));
        // Lets whatever the pointer's move painted finish first, so it is not taken for a frame of
        // the wheel.
        waitQuiet(3000);
        const std::size_t from = inputCount();
        (void)before;
        // About 30 clicks a second, as a wheel turned steadily.
        tool(xdotool({"click", "--repeat", str(clicks), "--delay", "30", "5"}));
        // The result is not looked at: if fewer clicks arrive within 10 s, the figures come from
        // those that did.
        waitUntil([&] {
            std::size_t n = 0;
            for (std::size_t i = from; i < log_.inputs.size(); ++i)
                n += log_.inputs[i].kind == "wheel";
            return n >= std::size_t(clicks);
        }, 10000);
        waitQuiet(5000);
        // Held for the whole matching below, since the reader may still append to both lists.
        std::lock_guard lock(log_.mutex);
        for (std::size_t i = from; i < log_.inputs.size(); ++i) {
            const Input &in = log_.inputs[i];
            if (in.kind != "wheel")
                continue;
            // The first frame begun at or after the arrival answers the click. Clicks that came
            // close together can share one frame, which then appears once for each of them, in
            // `cpu` too.
            for (const Frame &f : log_.frames)
                if (f.start >= in.arrival && significant(f)) {
                    out.push_back(ms(f.end - inputTime(in)));
                    if (cpu)
                        cpu->push_back(ms(f.cpu));
                    break;
                }
        }
        if (out.empty())
            error = "the wheel made no frame";
        return out;
    }

private:
    const Options &o_;
    ProbeLog &log_;
};

// Turns the times of one scroll into named figures. For 20, 8, 12, 30: first 20, max 30, median 20
// (the upper of the middle two), over-16ms 2, frames 4. An empty list adds no figure at all.
void addFrames(std::map<std::string, double> &out, const std::string &name, std::vector<double> frames)
{
    if (frames.empty())
        return;
    // Has to be read before the sort, while the times are still in click order.
    out[name + ":first"] = frames.front(); // the first click's frame
    std::sort(frames.begin(), frames.end());
    out[name + ":max"] = frames.back();
    out[name + ":median"] = frames[frames.size() / 2];
    out[name + ":over-16ms"] = double(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16; }));
    out[name + ":frames"] = double(frames.size());
}

// Reads one field of /proc/<pid>/status, which is given in kB. The answer is 0 if the process is
// gone or the field is absent.
long statusKb(int pid, const char *field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon is part of the key, so a field does not match a longer one that begins with the
    // same letters.
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

// The resident KB of the program's mappings of its box files.
long boxFileKb(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool counted = false;
    long total = 0;
    while (std::getline(in, line)) {
        // An Rss line belongs to the mapping header above it, so it is added according to what
        // `counted` was last set to.
        if (line.rfind("Rss:", 0) == 0) {
            if (counted)
                total += std::strtol(line.c_str() + 4, nullptr, 10);
            continue;
        }
        // A mapping header begins with a hexadecimal address range. The dash is needed too: detail
        // lines such as "Anonymous:" also begin with a hexadecimal digit.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
            line.find(' ') != std::string::npos) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            counted = line.size() > 5 && line.compare(line.size() - 5, 5, ".yurn") == 0;
        }
    }
    return total;
}

} // namespace

// The position in this list is the number in the probe's place names, so "card0" is the history
// and "card3" the wares. Reordering it would put the times under the wrong names.
const std::vector<std::string> &cardNames()
{
    static const std::vector<std::string> names = {"history", "board",   "items",     "wares",
                                                   "bills",   "analytics", "customers", "expenses"};
    return names;
}

// Uses the display already in DISPLAY, or starts an Xvfb of its own on the first free number from
// 64 to 99. If none comes up, display_ is left empty.
XServer::XServer()
{
    if (const char *d = std::getenv("DISPLAY"); d && *d) {
        display_ = d;
        return;
    }
    // A display number of its own, away from the low numbers other programs take.
    for (int n = 64; n < 100 && display_.empty(); ++n) {
        // A lock file or a socket means that the number is taken, or was left behind by a dead
        // server; either way it is passed over.
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        const std::string name = ":" + std::to_string(n);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0)
            return;
        // Ready once it answers.
        for (int wait = 0; wait < 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            // Reaped here, so the pid must be cleared: the code below and the destructor would
            // otherwise signal a process that is no longer ours.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1; // taken meanwhile: the next number
                break;
            }
            // The socket can exist before the server serves anyone, so a real request has to
            // succeed as well.
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && alive(name)) {
                display_ = name;
                break;
            }
        }
        // No answer in 100 turns of 50 ms plus the probing: this server is stopped and reaped
        // before the next number is tried.
        if (display_.empty() && pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
}

// Asks for the screen's size and goes by the exit status, so without xdotool installed no display
// counts as alive.
bool XServer::alive(const std::string &display) { return runTool(display, xdotool({"getdisplaygeometry"})); }

// Stops a server started here and waits for it, so that no zombie is left; a display taken from
// DISPLAY is not touched.
XServer::~XServer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

// Runs the program once in a temporary home and returns its figures by name: times in
// milliseconds, memory by 1024 KB. On failure the map is empty and `error` says why. `error` must
// be empty on entry, since any text in it is taken for a failure.
std::map<std::string, double> run(const Options &o, std::string &error)
{
    std::map<std::string, double> out;
    if (!XServer::alive(o.display)) {
        error = "the X server " + o.display + " does not answer";
        return {};
    }
    // A home of its own: the documents folder holds the program's folder with the store,
    // the settings start empty (the window's place is given on the command line).
    char home[] = "/tmp/vr-window-run-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why `home` is an array and not a
    // literal.
    if (!::mkdtemp(home)) {
        error = "no temporary folder";
        return {};
    }
    const fs::path h(home);
    std::error_code ec;
    fs::create_directories(h / "Documents" / "vemko-cafe", ec);
    fs::create_directories(h / "Downloads", ec);
    fs::create_directories(h / ".config", ec);
    fs::create_directories(h / ".cache", ec);
    fs::create_directories(h / "run", ec);
    // The XDG rules ask for a runtime folder that its owner alone can enter.
    fs::permissions(h / "run", fs::perms::owner_all, ec);
    // Made absolute because a relative link target is resolved from the link's own folder, not
    // from the current one.
    fs::create_directory_symlink(fs::absolute(o.storeFolder), h / "Documents" / "vemko-cafe" / "db", ec);
    if (ec) {
        error = "the store could not be linked: " + ec.message();
        return {};
    }
    // The pictures the store's records name lie beside it (bench_store_fill.h).
    const fs::path beside = fs::absolute(o.storeFolder).parent_path() / "documents" / "vemko-cafe";
    for (const char *folder : {"items", "customers", "users"})
        if (fs::exists(beside / folder))
            fs::create_directory_symlink(beside / folder, h / "Documents" / "vemko-cafe" / folder, ec);

    std::vector<std::string> env;
    // Left out of the inherited environment, so that the caller's settings neither leak into the
    // run nor stand twice beside the values added below.
    const std::vector<std::string> replaced = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                               "XDG_RUNTIME_DIR", "DISPLAY", "QT_QPA_PLATFORM", "QT_PLUGIN_PATH",
                                               "QT_QPA_GENERIC_PLUGINS", "VR_FRAME_PROBE_FD", "WAYLAND_DISPLAY",
                                               "XDG_DOCUMENTS_DIR", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"};
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (std::find(replaced.begin(), replaced.end(), key) == replaced.end())
            env.push_back(entry);
    }
    constexpr int kProbeFd = 200;
    env.push_back("HOME=" + h.string());
    env.push_back("XDG_CONFIG_HOME=" + (h / ".config").string());
    env.push_back("XDG_CACHE_HOME=" + (h / ".cache").string());
    env.push_back("XDG_DATA_HOME=" + (h / ".local").string());
    env.push_back("XDG_RUNTIME_DIR=" + (h / "run").string());
    env.push_back("DISPLAY=" + o.display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    // Qt searches this folder for plugins, and the next variable has it load the probe from there.
    env.push_back("QT_PLUGIN_PATH=" + o.probeFolder);
    env.push_back("QT_QPA_GENERIC_PLUGINS=vrframeprobe");
    env.push_back("VR_FRAME_PROBE_FD=" + std::to_string(kProbeFd));
    // Points into the strings of `env`, so `env` must not change from here to the exec. All of
    // this is built before the fork, leaving the child little to do.
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string geometry = std::to_string(o.width) + "x" + std::to_string(o.height) + "+0+0";
    const std::string logPath = (h / "program.log").string();
    std::vector<std::string> args = {o.program, "-geometry", geometry};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A socket pair rather than a pipe: the probe sends without SIGPIPE, so the program
    // outlives a bench that stops reading.
    int fds[2];
    // Close-on-exec keeps both ends out of the xdotool processes started later. The program gets
    // its end through the dup2 in the child, whose copy does not carry the flag.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = "no socket pair";
        return {};
    }
    // The zero of the start-up figures, taken before the fork so that starting the process is
    // counted in them.
    const long long launched = nowNs();
    if (o.keepLog)
        std::ofstream(h / "launched") << launched << "\n";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], kProbeFd); // without close-on-exec
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error = "the program could not be started";
        return {};
    }
    ProbeLog log;
    if (o.keepLog)
        log.copyPath = (h / "probe.log").string();
    // Started after copyPath is set. It uses `log` and fds[0] by reference, so it has to be joined
    // before this function returns.
    std::thread reader([&] { log.read(fds[0]); });
    Session s(o, log);

    // Keeps the first reason: what fails afterwards is usually a consequence of it.
    auto fail = [&](const std::string &why) {
        if (error.empty())
            error = why;
    };
    // A block to break out of: a failure leaves it for the shutdown below, so the program is
    // stopped and the reader joined.
    do {
        // The first frame: something of the program on the screen.
        if (!s.waitUntil([&] { return !log.frames.empty(); }, 30000)) {
            fail("the window never painted (see " + logPath + ")");
            break;
        }
        {
            std::lock_guard lock(log.mutex);
            out["first-paint"] = ms(log.frames.front().end - launched);
            out["first-paint:cpu"] = ms(log.frames.front().cpu);
            // Looked up before use, because [] on a missing milestone would insert a zero and give
            // a large negative time.
            if (log.milestones.count("toolkit"))
                out["toolkit-up"] = ms(log.milestones["toolkit"].first - launched);
            if (log.milestones.count("shown"))
                out["window-shown"] = ms(log.milestones["shown"].first - launched);
            if (log.milestones.count("painted"))
                out["first-paint:thread-cpu"] = ms(log.milestones["painted"].second);
        }
        // The home screen, settled.
        if (!s.waitUntil([&] { return log.route == "/home-screen"; }, 60000)) {
            fail("the home screen never came (route " + s.route() + ")");
            break;
        }
        // Stays 0 if the route was told before any frame of it, and then settle() accepts any
        // frame.
        long long homeFrom = 0;
        {
            std::lock_guard lock(log.mutex);
            for (const Frame &f : log.frames)
                if (f.route == "/home-screen") {
                    homeFrom = f.start;
                    break;
                }
        }
        const long long home = s.settle(homeFrom);
        if (home < 0) {
            fail("the home screen did not settle");
            break;
        }
        out["home"] = ms(home - launched);
        out["home-after-splash"] = ms(home - launched) - 1100;
        // The window takes the keyboard, as after a person's first click on it.
        s.tool(xdotool({"search", "--onlyvisible", "--name", "^Vemko Rudu$", "windowfocus", "--sync", "%1"}));
        // Anonymous memory apart from the mapped store: pages of a mapped file count as file
        // memory and would blur what the program itself allocates.
        out["mem:own-MB"] = double(statusKb(pid, "RssAnon")) / 1024.0;
        out["mem:box-file-MB"] = double(boxFileKb(pid)) / 1024.0;

        // Each card as a person clicks it; the history last (on a wide window it is the
        // panel shown at first, so another card comes before it).
        const bool wide = o.width >= 1000;
        for (int card : {1, 2, 3, 4, 5, 6, 7, 0}) {
            const std::string name = "card" + std::to_string(card);
            Rect r = s.place(name);
            // A card out of sight: the cards' column is scrolled to it, down, then up.
            for (int turn = 0; r.empty() && turn < 16; ++turn) {
                Rect any;
                for (int other = 0; other < 8 && any.empty(); ++other)
                    any = s.place("card" + std::to_string(other));
                if (any.empty())
                    break;
                s.tool(xdotool({"mousemove", str(any.cx()), str(any.cy()), "click", "--repeat", "3", "--delay", "40",
                                turn < 6 ? "5" : "4"}));
                s.waitQuiet(3000);
                r = s.place(name);
            }
            if (r.empty()) {
                fail("card " + name + " is not on the screen");
                break;
            }
            // Also fails when the card was clicked but the screen did not settle; the card's name
            // is then put before the reason.
            const double t = s.click(r, error);
            if (t < 0) {
                error = "card " + cardNames()[std::size_t(card)] + ": " + error;
                break;
            }
            out["card:" + cardNames()[std::size_t(card)]] = t;
            if (!wide && card != 0) {
                // Back to the home screen: its back arrow, or the back key.
                const Rect back = s.place("screenBack");
                if (!back.empty()) {
                    if (s.click(back, error) < 0)
                        break;
                } else {
                    s.tool(xdotool({"key", "Escape"}));
                    s.waitQuiet(5000);
                }
                // The next card can be found only from the home screen, so a failed return ends
                // the run here instead of as a missing card.
                if (s.route() != "/home-screen") {
                    fail("no way back from " + cardNames()[std::size_t(card)] + " (route " + s.route() + ")");
                    break;
                }
            }
        }
        // The breaks above leave just the card loop; this one leaves the whole block.
        if (!error.empty())
            break;
        // Memory once every card has been opened (their screens' lists built).
        out["mem:own-after-cards-MB"] = double(statusKb(pid, "RssAnon")) / 1024.0;
        out["mem:box-file-after-cards-MB"] = double(boxFileKb(pid)) / 1024.0;

        // The history, shown now, scrolled by the wheel: from its top, then deep in it.
        const Rect list = s.place("list");
        if (list.empty()) {
            fail("the history's list is not on the screen");
            break;
        }
        std::vector<double> cpu;
        // If no frame came, `error` is set and no figure is added; the run goes on, but ends as a
        // failure.
        addFrames(out, "scroll-top", s.wheel(list, o.wheelClicks, error, &cpu));
        if (!cpu.empty()) {
            std::sort(cpu.begin(), cpu.end());
            out["scroll-top:cpu-max"] = cpu.back();
        }
        cpu.clear();
        const Rect thumb = s.place("thumb"), bar = s.place("vbar");
        // Without a thumb and a bar the list cannot be dragged, and the deep figures are simply
        // absent; that is no failure.
        if (!thumb.empty() && !bar.empty()) {
            // The thumb dragged to the middle of its track.
            s.tool(xdotool({"mousemove", str(thumb.cx()), str(thumb.cy()), "sleep", "0.1", "mousedown", "1",
                            "mousemove", str(thumb.cx()), str(bar.y + bar.h / 2), "sleep", "0.1", "mouseup", "1"}));
            s.waitQuiet(5000);
            {
                std::lock_guard lock(log.mutex);
                // The top of the view as a share of the whole length: value 4500, maximum 9000 and
                // page 1000 give 0.45. A list that does not scroll gives 0.
                out["scroll-deep:place"] =
                    log.rangeMax > 0 ? double(log.rangeValue) / double(log.rangeMax + log.pageStep) : 0;
            }
            addFrames(out, "scroll-deep", s.wheel(list, o.wheelClicks, error, &cpu));
            if (!cpu.empty()) {
                std::sort(cpu.begin(), cpu.end());
                out["scroll-deep:cpu-max"] = cpu.back();
            }
        }
    } while (false);

    int status = 0;
    // Asked before any signal is sent, so an end found here was the program's own. WNOHANG returns
    // 0 while it still runs.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        // The program ended by itself: that is a failure whatever the figures say.
        const std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                    : "exit status " + std::to_string(WEXITSTATUS(status));
        error = "the program ended during the run (" + how + ")" + (error.empty() ? "" : "; " + error);
        reader.join();
        fs::remove(h / "Documents" / "vemko-cafe" / "db", ec);
        return {};
    }
    // Needs kept logs, a failure and the variable together. It never returns; the bench has to be
    // stopped by hand.
    if (o.keepLog && !error.empty() && std::getenv("VR_WINDOW_RUN_LEAVE")) {
        // Left running to be looked at (its window on the bench's display).
        std::fprintf(stderr, "%s\nprogram %d left running\n", error.c_str(), int(pid));
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    ::kill(pid, SIGTERM);
    // About 5 s to close by itself. The loop also ends when waitpid has reaped the program.
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If it was reaped above, waitpid now returns -1 and not 0, so the kill goes to a program that
    // is still running.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // Returns once the program's end of the socket is closed, so it has to come after the program
    // has ended.
    reader.join();
    // The links to the store go first: nothing of the store is touched.
    for (const char *folder : {"db", "items", "customers", "users"})
        fs::remove(h / "Documents" / "vemko-cafe" / folder, ec);
    if (!o.keepLog)
        fs::remove_all(h, ec);
    else if (!error.empty())
        error += " (log kept in " + logPath + ")";
    else
        std::fprintf(stderr, "the run's logs: %s\n", h.c_str());
    if (!error.empty())
        return {};
    return out;
}

} // namespace WindowRun
