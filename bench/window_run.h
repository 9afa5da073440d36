// The program as a person meets it: its real binary started on an X server (an Xvfb the
// bench starts when no display is set), its window driven with real pointer and wheel
// events (xdotool, through the X server's test extension), and every frame of its window
// told by the frame probe loaded into it (bench/frame_probe). Each clock starts at the
// input (the X server's time of the click or wheel turn) or at the launch, and stops at
// the end of the last frame before the window goes quiet: the first frame that shows the
// screen settled.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace WindowRun {

struct Options {
    std::string program;     // the program's binary
    std::string probeFolder; // the folder holding generic/libvr_frame_probe.so
    std::string storeFolder; // the "db" folder of the store
    std::string display;     // the X display (":N")
    int width = 1280, height = 800;
    int wheelClicks = 100;
    int quietMs = 400; // no frame for this long: the screen has settled
    bool keepLog = false;
};

// An Xvfb of 1920x1080 on a free display (from :64 on), for as long as the object lives;
// or nothing when a display is set already.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    const std::string &display() const { return display_; }
    bool ok() const { return !display_.empty(); }
    // Whether the display answers.
    static bool alive(const std::string &display);

private:
    int pid_ = -1;
    std::string display_;
};

// One run: the program started on the store, the home screen after its splash, each home
// card clicked (and left by its back arrow where it opens a screen of its own), and the
// order history scrolled by the wheel at its top and deep in its list. Figures in ms,
// by name ("first-paint", "home-after-splash", "card:board", "scroll-top:max", ...);
// empty with `error` set when the run could not be made.
std::map<std::string, double> run(const Options &options, std::string &error);

// The names of the home cards, by their number on the home screen.
const std::vector<std::string> &cardNames();

} // namespace WindowRun
